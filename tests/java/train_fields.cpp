// Trains the example's field locator for the extraction engine's JUnit test:
// train_fields FOLDER writes FOLDER/fields.db and FOLDER/unseen.txt, an unlabelled form's words
// as "token left top right bottom" lines.

#include <fstream>

#include "tests/vel/content_analytics/extraction/rel_forms.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

int main(int count, char** words) {
  using namespace extraction_test;
  if (count != 2) return 1;
  const std::string folder = words[1];
  Configuration configuration = exampleConfiguration();
  configuration.setStringValue(L"R.Models.ModelPath", folder);
  tavex::vel::content_analytics::extraction::RELExtractionEngine engine;
  engine.initialize(configuration, L"R");
  engine.initializeTraining(true, false);
  for (unsigned seed = 1; seed <= 10; ++seed) {
    Document form = relForm(seed, true);
    engine.addTrainingDocument(form, -1);
  }
  if (!engine.trainModel()) return 2;
  std::ofstream unseen(folder + "/unseen.txt");
  const Document form = relForm(77, false, L"Other");
  for (const auto& element : form.getElements()) {
    const Rectangle& r = element.getRectangle();
    unseen << tavex::jnx::utilities::Io::toUTF8(element.getToken()) << ' ' << r.left << ' ' << r.top
           << ' ' << r.right << ' ' << r.bottom << '\n';
  }
  return unseen ? 0 : 3;
}
