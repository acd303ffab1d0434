// The wiring of effect and editor: the effect gets the factory of the pattern editor.
#include "formats/vst2/tidemill1.h"

#include <string>
#include <utility>
#include <vector>

#include "editor/myeditor.h"
#include "host/platform/message_box.h"

namespace {

// The messages raised while the effect is made (a damaged default bank), kept for its editor.
class ConstructionMessages : public MessageWindow {
 public:
  void takeMessage(const char* caption, const char* text) override {
    messages.emplace_back(caption ? caption : "", text ? text : "");
  }
  std::vector<std::pair<std::string, std::string>> messages;
};

}  // namespace

VstXSynth* newTidemill1(audioMasterCallback audioMaster) {
  ConstructionMessages raised;
  VstXSynth* effect;
  {
    MessageWindowScope scope(&raised);
    effect = new VstXSynth(audioMaster, &buildPatternEditor);
  }
  // No window is open yet: standard error has them, and the editor shows them at its first open.
  if (auto* editor = dynamic_cast<MessageWindow*>(effect->getEditor()))
    for (const auto& message : raised.messages)
      editor->takeMessage(message.first.c_str(), message.second.c_str());
  return effect;
}
