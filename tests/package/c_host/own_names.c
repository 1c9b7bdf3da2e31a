// A host's own functions that happen to bear names that the engine exports too: a page step, a
// start-up step and a settings reader of the host's. Linked beside the README's example, they must
// not take the place of the engine's own, which the engine calls inside itself.

int ProcessPage(const char* name) { return name ? -1 : -2; }

int Initialize(void) { return -1; }

unsigned LMW_GetSettingDword(const char* name) { return name ? 7 : 0; }
