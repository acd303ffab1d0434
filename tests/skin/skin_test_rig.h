// The skin tests' rig: a scratch data folder that the skins-folder lookup finds, skin documents
// and BMP files written by the test, an effect with eight parameters that notifies its editor as
// the plug-in's does, an editor that records its hooks, and a sink that records every message.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "host/gui/vstgui.h"
#include "host/platform/message_box.h"
#include "host/platform/platform_paths.h"
#include "host/vst/audioeffectx.h"
#include "skin/xml_gui_editor.h"
#include "base/bmp_file.h"
#include "tests/common/test_platform.h"

namespace skintest {

using namespace VSTGUI;

struct Message {
  std::string caption, text;
};
inline std::vector<Message>& messages() {
  static std::vector<Message> m;
  return m;
}
inline void recordMessage(const char* caption, const char* text) {
  messages().push_back(Message{caption, text});
}
inline std::vector<std::string> messageTexts() {
  std::vector<std::string> out;
  for (const Message& m : messages()) out.push_back(m.caption + ": " + m.text);
  return out;
}

struct HostCall {
  VstInt32 opcode, index;
  float value;
};
inline std::vector<HostCall>& hostCalls() {
  static std::vector<HostCall> calls;
  return calls;
}
// Whether the recording host resizes its window when the editor asks (by default it cannot).
inline bool& hostResizes() {
  static bool resizes = false;
  return resizes;
}
inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr,
                               float opt) {
  hostCalls().push_back(HostCall{opcode, index, opt});
  if (opcode == audioMasterCanDo && ptr && std::string(static_cast<const char*>(ptr)) == "sizeWindow")
    return hostResizes() ? 1 : 0;
  if (opcode == audioMasterSizeWindow) return hostResizes() ? 1 : 0;
  return opcode == audioMasterVersion ? 2300 : 0;
}
inline std::vector<HostCall> automations() {
  std::vector<HostCall> out;
  for (const HostCall& c : hostCalls())
    if (c.opcode == audioMasterAutomate) out.push_back(c);
  return out;
}

// Eight parameters whose display texts are "v=" and the value with two decimals; every change
// reaches the editor as the plug-in's own setParameter hands it over.
class SkinEffect : public AudioEffectX {
 public:
  SkinEffect() : AudioEffectX(recordingHost, 1, 8) {}
  void setParameter(VstInt32 index, float v) override {
    if (index < 0 || index >= 8) return;
    values[index] = v;
    if (skinEditor) skinEditor->parameterChanged(index, v);
  }
  float getParameter(VstInt32 index) override {
    return index >= 0 && index < 8 ? values[index].load() : 0.f;
  }
  void getParameterDisplay(VstInt32 index, char* text) override {
    text[0] = 0;
    if (index >= 0 && index < 8)
      std::snprintf(text, 24, "v=%.2f", static_cast<double>(values[index].load()));
  }
  // Atomic, so that tests may set parameters from another thread while the editor reads them.
  std::atomic<float> values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  xmlGuiEditor* skinEditor = nullptr;
};

class RecordingEditor : public xmlGuiEditor {
 public:
  using xmlGuiEditor::xmlGuiEditor;
  void onUnboundParameter(VstInt32 index, float value) override {
    unbound.push_back({index, value});
  }
  void onCommandControl(CDrawContext*, CControl* c) override { commands.push_back(c->getTag()); }
  void onMeterCreated(long id, CVuMeter* meter) override { meters.push_back(id); }
  struct Unbound {
    VstInt32 index;
    float value;
  };
  std::vector<Unbound> unbound;
  std::vector<long> commands;
  std::vector<long> meters;
};

// A 24-bit BMP file of w x h whose pixel (x, y) is colour(x, y).
inline std::string bmpBytes(long w, long h, const std::function<CColor(long, long)>& colour) {
  return bmpFile24(w, h, [&](long x, long y) {
    const CColor c = colour(x, y);
    return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
  });
}

inline CColor rgb(int r, int g, int b) {
  return MakeCColor(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(b), 0);
}

// An environment variable set for a scope, the old value (or its absence) restored at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name(name) {
    if (const char* old = std::getenv(name)) {
      hadOld = true;
      oldValue = old;
    }
    tm1test::setEnvironment(name, value.c_str());
  }
  ~ScopedEnv() { tm1test::setEnvironment(name, hadOld ? oldValue.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name;
  bool hadOld = false;
  std::string oldValue;
};

// A scratch folder D made the only entry of XDG_DATA_DIRS, with the default skin's folder
// D/Vantrel/TM1/Skins/skin, and D/config as XDG_CONFIG_HOME (so the remembered skin is the
// test's own); removed again at the end, the old values restored. On Windows the data folder is
// the shell's machine-wide one and cannot be moved: the skin folder is made there, and a skin
// already there (an installed product) is left alone and fails the test; the remembered skin is
// a registry value, emptied at the start and the end. Messages are recorded from construction on.
class SkinRig {
 public:
  SkinRig()
      : root(tm1test::makeTemporaryFolder("tm1-skin-test").string()),
        dataDirs("XDG_DATA_DIRS", root),
        configHome("XDG_CONFIG_HOME", root + "/config") {
#if defined(_WIN32)
    char shellFolder[1024] = "";
    if (!findDataFolder("", shellFolder, sizeof shellFolder)) ADD_FAILURE() << "no data folder";
    skins = (std::filesystem::path(shellFolder) / "Vantrel" / "TM1" / "Skins").string();
    skin = (std::filesystem::path(skins) / "skin").string();
    // Rigs alive at the same time (one test may build several) share the one folder.
    if (windowsRigs()++ == 0) {
      if (std::filesystem::exists(skin)) {
        ADD_FAILURE() << skin << " exists already; the tests leave an installed skin alone";
        skins = root + "/Skins";  // out of the way
        skin = skins + "/skin";
      } else {
        for (std::filesystem::path p = skins; !std::filesystem::exists(p); p = p.parent_path())
          windowsMade().insert(windowsMade().begin(), p.string());
        windowsMade().push_back(skin);
      }
      rememberSkin("");
    }
#else
    skins = root + "/Vantrel/TM1/Skins";
    skin = skins + "/skin";
#endif
    std::filesystem::create_directories(skin);
    messages().clear();
    hostCalls().clear();
    previousSink = setMessageSink(&recordMessage);
  }
  ~SkinRig() {
    effect.reset();
    setMessageSink(previousSink);
    std::error_code ignored;
#if defined(_WIN32)
    if (--windowsRigs() == 0) {
      // The topmost folder made goes with everything in it (a test may write beside the skin).
      std::vector<std::string>& made = windowsMade();
      if (!made.empty()) std::filesystem::remove_all(made.front(), ignored);
      made.clear();
      rememberSkin("");
    }
#endif
    std::filesystem::remove_all(root, ignored);
  }

  void writeFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(skin) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  void writeBmp(const std::string& name, long w, long h, CColor c) {
    writeFile(name, bmpBytes(w, h, [c](long, long) { return c; }));
  }
  // skin.xml holding the elements given inside <GUI>.
  void writeSkin(const std::string& elements) {
    writeFile("skin.xml", "<GUI>" + elements + "</GUI>");
  }

  // The effect and its editor, constructed now (the editor reads the background).
  RecordingEditor* makeEditor() {
    effect.reset(new SkinEffect);
    editor = new RecordingEditor(effect.get());  // owned by the effect
    effect->skinEditor = editor;
    return editor;
  }
  // A skin of a 200 x 100 background followed by elements, built into a headless frame.
  CFrame* build(const std::string& elements, bool withBackground = true) {
    writeBmp("bg.bmp", 200, 100, rgb(10, 20, 30));
    writeSkin((withBackground ? "<background filename=\"bg.bmp\"/>" : "") + elements);
    makeEditor();
    messages().clear();
    editor->open(nullptr);
    frame = editor->getFrame();
    if (frame) frame->setInputSource(&input);
    return frame;
  }
  // The view at index of the frame, as T (null when it is not one).
  template <class T>
  T* view(long index) {
    return frame ? dynamic_cast<T*>(frame->getView(index)) : nullptr;
  }
  void idle() {
    effect->getAeffect()->dispatcher(effect->getAeffect(), effEditIdle, 0, 0, nullptr, 0);
  }

  // A file of another skin folder of the skins folder (created as needed).
  void writeSkinFile(const std::string& skinName, const std::string& relative,
                     const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(skins) / skinName / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The remembered skin as stored (the text up to its first zero), or "" when there is none.
  std::string rememberedSkin() const {
#if defined(_WIN32)
    char value[kSettingSize] = {};
    return readSetting("skin", value) ? std::string(value) : std::string();
#else
    std::ifstream in(root + "/config/Vantrel/Tidemill1/skin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.find('\0'));
#endif
  }
  // Stores name as the remembered skin, as the skin selector writes it (the whole 260 bytes).
  void rememberSkin(const std::string& name) {
    std::string field(260, '\0');
    field.replace(0, name.size(), name);
#if defined(_WIN32)
    writeSetting("skin", field.c_str());
#else
    std::filesystem::create_directories(root + "/config/Vantrel/Tidemill1");
    std::ofstream(root + "/config/Vantrel/Tidemill1/skin", std::ios::binary | std::ios::trunc)
        << field;
#endif
  }

  const std::string root;
  std::string skins, skin;
  std::unique_ptr<SkinEffect> effect;
  RecordingEditor* editor = nullptr;
  CFrame* frame = nullptr;
  CScriptedInput input;

 private:
#if defined(_WIN32)
  static int& windowsRigs() {
    static int live = 0;
    return live;
  }
  // The folders the first live rig made, outermost first; removed with the last rig.
  static std::vector<std::string>& windowsMade() {
    static std::vector<std::string> made;
    return made;
  }
#endif
  ScopedEnv dataDirs, configHome;
  MessageSink previousSink = nullptr;
};

// A scratch folder beside the module that holds this code (the test program), where wizard files
// are looked for; removed again at the end. source(name) is the name a skin's wizard element
// gives for the file name written into it.
class WizardFolder {
 public:
  WizardFolder() {
    char module[260] = {};
    if (ownModulePath(module, sizeof module))
      moduleFolder = std::filesystem::path(module).parent_path().string();
    const std::filesystem::path folder = tm1test::makeTemporaryFolder("tm1-wizards", moduleFolder);
    if (!folder.empty()) relative = folder.filename().string();
  }
  ~WizardFolder() {
    std::error_code ignored;
    if (!relative.empty()) std::filesystem::remove_all(path(), ignored);
  }
  WizardFolder(const WizardFolder&) = delete;
  WizardFolder& operator=(const WizardFolder&) = delete;

  std::string path() const { return moduleFolder + "/" + relative; }
  std::string source(const std::string& name) const { return relative + "/" + name; }
  // Writes a wizard file; returns its source name.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path() + "/" + name, std::ios::binary | std::ios::trunc) << text;
    return source(name);
  }

  std::string moduleFolder, relative;
};

}  // namespace skintest
