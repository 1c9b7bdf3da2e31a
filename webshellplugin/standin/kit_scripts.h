// The queued outcomes of every scripted object of the stand-in kit, the log of the values they
// were passed, and the kit thread that delivers them. One set per environment.
#pragma once

#include "webshellplugin/standin/extraction.h"
#include "webshellplugin/standin/scripts.h"
#include "webshellplugin/standin/servers.h"

namespace webshell::standin {

struct Scripts {
  CallLog calls;
  ScriptedThread thread;

  Script<LoginOutcome> vrlLogin;
  Script<ServerExtractionOutcome> serverExtraction;
  Script<CaptureServerOutcome> captureServer;
  Script<int> cancelSubmission;
  Script<ProviderOutcome> serverProvider;
  Script<IDExtractionOutcome> idExtraction;
  Script<QuickExtractionOutcome> quickExtraction;
  Script<NfcReadOutcome> nfcRead;
  Script<NfcVerifyOutcome> nfcVerify;
  Script<GlareRemovalOutcome> glareRemoval;
  Script<double> glareFraction;
};

}  // namespace webshell::standin
