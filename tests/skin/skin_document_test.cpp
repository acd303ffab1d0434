// The editor base: the window size from the background, the document's messages, values between
// the controls and the effect both ways, the redraw queue, locking and retargeting, idle.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "controls/cdisplay.h"
#include "controls/cparamdisplaylink.h"
#include "tests/skin/skin_test_rig.h"

using namespace skintest;

namespace {

// Runs the editor against small skins written by SkinRig and checks what reaches the views, the
// effect and the host. A test usually builds a skin, plays the host or the user through
// setParameter, valueChanged or idle, and then reads control values, dirty flags, messages or
// recorded host calls. Views are fetched by index in document order, and elements such as update
// and let take no index. Writing effect->values directly changes the effect without telling the
// editor, which is how the tests separate a notification from a later refresh. Dirty flags mean
// something only after an earlier draw or idle has cleared those left by the build.
ERect* editorRect(SkinRig& r) {
  ERect* rect = nullptr;
  r.editor->getRect(&rect);
  return rect;
}

// An option menu with id and entries, as a skin writes it.
std::string menu(int id, int entries, int x = 0) {
  // The entry count matters more than the texts: n entries divide the parameter range into n - 1
  // steps.
  std::string s = "<optionmenu x=\"" + std::to_string(x) + "\" y=\"0\" w=\"40\" h=\"10\" id=\"" +
                  std::to_string(id) + "\"><list>";
  for (int i = 0; i < entries; i++) s += "<entry>e" + std::to_string(i) + "</entry>";
  return s + "</list></optionmenu>";
}

}  // namespace

TEST(SkinDocument, BackgroundFixesTheRectangleAtConstructionOnly) {
  SkinRig r;
  r.writeBmp("bg.bmp", 400, 300, rgb(1, 2, 3));
  r.writeSkin("<background filename=\"bg.bmp\"/>");
  r.makeEditor();
  ERect* rect = editorRect(r);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 300);
  EXPECT_EQ(rect->right, 400);
  EXPECT_EQ(r.editor->getFrame(), nullptr);  // nothing but the size is built

  ASSERT_TRUE(r.editor->open(nullptr));
  EXPECT_EQ(r.editor->getFrame()->getWidth(), 400);
  EXPECT_EQ(r.editor->getFrame()->getHeight(), 300);

  // A skin changed on disk is read at the next open; the host keeps the first size, and no other
  // skin has it: the frame keeps the window's size and says why the skin is not there.
  r.writeBmp("bg.bmp", 120, 80, rgb(1, 2, 3));
  r.editor->close();
  EXPECT_EQ(r.editor->getFrame(), nullptr);
  ASSERT_TRUE(r.editor->open(nullptr));
  EXPECT_EQ(r.editor->getFrame()->getWidth(), 400);
  EXPECT_EQ(r.editor->getFrame()->getHeight(), 300);
  EXPECT_EQ(editorRect(r)->right, 400);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, "Skin size");
}

// A document that cannot be parsed gives the same message as one that does not exist, with the
// path as its text. Only a parsed document with the wrong root gets the XML error.
TEST(SkinDocument, DocumentProblemsAreReportedAtConstructionAndAtOpen) {
  struct Case {
    const char* document;  // null: no skin.xml
    const char* caption;
    bool pathAsText;
    const char* text;
  } cases[] = {
      {nullptr, "Missing file", true, nullptr},
      {"<GUI><background filename=\"bg.bmp\">", "Missing file", true, nullptr},  // not well-formed
      {"<SKIN></SKIN>", "XML error", false, "<GUI> node missing"},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case, so that the message counts start from zero.
    SkinRig r;
    if (c.document) r.writeFile("skin.xml", c.document);
    r.makeEditor();
    // The path depends on the rig's folder and can only be put together here. text is null in the
    // cases that use the path, so it must not be turned into a string for them.
    const std::string text =
        c.pathAsText ? r.skin + std::string(1, kPathSeparator) + "skin.xml" : c.text;
    ASSERT_EQ(messages().size(), 1u) << c.caption;
    EXPECT_EQ(messages()[0].caption, c.caption);
    EXPECT_EQ(messages()[0].text, text);
    EXPECT_FALSE(r.editor->open(nullptr));
    EXPECT_EQ(r.editor->getFrame(), nullptr);
    // open loads the document anew instead of remembering the failure, so it adds exactly one more
    // message.
    EXPECT_EQ(messages().size(), 2u);
    // Without a frame the other calls do nothing.
    r.effect->setParameter(1, 0.5f);
    r.idle();
  }
}

TEST(SkinDocument, ParametersReachTheirControlsAndUnboundOnesTheHook) {
  SkinRig r;
  r.build(
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<knob x=\"30\" y=\"0\" w=\"20\" h=\"20\" id=\"2\"/>"
      "<knob x=\"60\" y=\"0\" w=\"20\" h=\"20\" id=\"2\"/>"
      "<display x=\"0\" y=\"40\" w=\"40\" h=\"10\" id=\"50\"/>"
      "<update src=\"2\" dst=\"50\"/>");
  ASSERT_NE(r.frame, nullptr);
  // Drawing clears the flags left by the build, so a dirty view further down was marked by the
  // call under test.
  r.frame->draw();  // nothing dirty
  CControl* one = r.view<CControl>(0);
  CControl* twoA = r.view<CControl>(1);
  CControl* twoB = r.view<CControl>(2);
  CControl* target = r.view<CControl>(3);

  // Both knobs with id 2 must follow, so the search may not stop at the first match. The display
  // has another id and is reached only through the update pair.
  r.effect->setParameter(2, 0.25f);
  EXPECT_FLOAT_EQ(twoA->getValue(), 0.25f);
  EXPECT_FLOAT_EQ(twoB->getValue(), 0.25f);
  EXPECT_TRUE(target->isDirty());  // the update pair
  EXPECT_FALSE(one->isDirty());
  EXPECT_TRUE(r.editor->unbound.empty());

  r.effect->setParameter(5, 0.7f);  // no control shows 5
  ASSERT_EQ(r.editor->unbound.size(), 1u);
  EXPECT_EQ(r.editor->unbound[0].index, 5);
  EXPECT_FLOAT_EQ(r.editor->unbound[0].value, 0.7f);

  // A refresh of all takes every value from the effect, follows no pair, and ends with (-1, 0).
  r.frame->draw();
  r.editor->unbound.clear();
  // These values bypass the editor, so the controls can learn of them only from the refresh that
  // index -1 asks for.
  r.effect->values[1] = 0.9f;
  r.effect->values[2] = 0.1f;
  r.editor->setParameter(-1, 0.f);
  EXPECT_FLOAT_EQ(one->getValue(), 0.9f);
  EXPECT_FLOAT_EQ(twoB->getValue(), 0.1f);
  EXPECT_FALSE(target->isDirty());
  ASSERT_EQ(r.editor->unbound.size(), 1u);
  EXPECT_EQ(r.editor->unbound[0].index, -1);
}

// A menu shows trunc(p * (n - 1) + 0.5) and sends index / (n - 1). With three entries, p = 1 gives
// 2.5, shown as 2, and choosing 1 sends 1 / 2 = 0.5. With one entry n - 1 is 0, so there is
// nothing to divide by and nothing is sent.
TEST(SkinDocument, SteppedMenusConvertBothWays) {
  struct Case {
    int entries;
    float parameter;
    float shown;
    int choose;
    bool sends;
    float sent;
  } cases[] = {
      {4, 0.5f, 2.f, 3, true, 1.f},   // 0.5 * 3 + 0.5 = 2.0
      {3, 0.74f, 1.f, 2, true, 1.f},  // 1.48 + 0.5 = 1.98
      {3, 1.f, 2.f, 1, true, 0.5f},
      {1, 0.3f, 0.f, 0, false, 0.f},  // a single entry sends nothing
  };
  for (const Case& c : cases) {
    SkinRig r;
    r.build(menu(3, c.entries));
    r.effect->values[3] = c.parameter;
    r.editor->close();
    r.editor->open(nullptr);  // the build reads the value set above
    // Closing dropped the frame the rig had stored, so the pointer has to be fetched again before
    // any view is looked up.
    r.frame = r.editor->getFrame();
    COptionMenu* m = r.view<COptionMenu>(0);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->getValue(), c.shown) << c.entries << " " << c.parameter;
    EXPECT_TRUE(r.editor->isSteppedControl(m));

    hostCalls().clear();
    // The control holds the plain index and valueChanged makes the fraction from it: index 3 of
    // four entries goes out as 3 / 3 = 1, which comes back as 1 * 3 + 0.5, cut to 3.
    m->setValue(static_cast<float>(c.choose));
    r.editor->valueChanged(r.frame->getBackBuffer(), m);
    const std::vector<HostCall> sent = automations();
    ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
    if (c.sends) {
      EXPECT_EQ(sent[0].index, 3);
      EXPECT_FLOAT_EQ(sent[0].value, c.sent);
      EXPECT_FLOAT_EQ(m->getValue(), static_cast<float>(c.choose));  // shown back as the index
    }
  }
}

// The menu's id 2100 is no parameter of the effect, so its choice ends up in the derived editor's
// commands, keeps its plain index and sends no automation. The button's id 6 is a parameter and
// takes the other way, to the effect and the host. Update pairs are followed for a command too.
TEST(SkinDocument, ChoicesGoByIdToTheEffectOrTheDerivedEditor) {
  SkinRig r;
  r.build(
      menu(2100, 3) + "<kick x=\"50\" y=\"0\" id=\"2052\" bitmap_handle=\"k.bmp\"/>" +
      "<onoff x=\"80\" y=\"0\" id=\"6\" bitmap_handle=\"k.bmp\"/>" +
      "<display x=\"0\" y=\"40\" w=\"40\" h=\"10\" id=\"77\"/><update src=\"2100\" dst=\"77\"/>");
  COptionMenu* m = r.view<COptionMenu>(0);
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->getValue(), 0.f);
  EXPECT_FALSE(r.editor->isSteppedControl(m));
  r.frame->draw();
  m->setValue(2);
  r.editor->valueChanged(r.frame->getBackBuffer(), m);
  EXPECT_EQ(r.editor->commands, std::vector<long>({2100}));
  EXPECT_TRUE(automations().empty());
  EXPECT_TRUE(r.view<CControl>(3)->isDirty());  // the pair's target
  EXPECT_FALSE(m->isDirty());                   // drawn at once

  CControl* button = r.view<CControl>(2);
  button->setValue(1);
  r.editor->valueChanged(r.frame->getBackBuffer(), button);
  ASSERT_EQ(automations().size(), 1u);
  EXPECT_EQ(automations()[0].index, 6);
  EXPECT_FLOAT_EQ(r.effect->values[6], 1.f);
}

// The first three calls leave two entries. The loop alternates 2 and 1, so none of its calls is a
// repeat; 253 of the 300 fill the queue to 255 and the other 47 do not lengthen it. One idle then
// makes room for exactly one more.
TEST(SkinDocument, RedrawQueueDropsRepeatsAndHoldsAtMost255) {
  SkinRig r;
  r.build("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
  r.editor->queueParameterRedraw(4);
  r.editor->queueParameterRedraw(4);
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 1);
  r.editor->queueParameterRedraw(0);  // 0 after a different index is no repeat
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 2);
  for (int i = 0; i < 300; i++) r.editor->queueParameterRedraw(i % 2 ? 1 : 2);
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 255);
  r.idle();  // one index a call
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 254);
  r.editor->queueParameterRedraw(3);
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 255);

  // A queued parameter marks its control dirty only while the control shows the effect's value.
  SkinRig s;
  s.build("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
  CControl* knob = s.view<CControl>(0);
  // Clears what the build left dirty, so the mark seen later comes from the queued index.
  s.idle();
  EXPECT_FALSE(knob->isDirty());
  s.editor->queueParameterRedraw(1);
  s.idle();
  EXPECT_TRUE(knob->isDirty());
  s.idle();
  // The knob now shows 0.4 while the effect still holds 0. The following idle settles the change
  // itself, and the queued index must then leave the mismatched knob unmarked.
  knob->setValue(0.4f);
  s.idle();
  s.editor->queueParameterRedraw(1);
  s.idle();
  EXPECT_FALSE(knob->isDirty());
}

// The lock switch applies to the elements that come after it, so only views 1 and 2 are locked,
// while the knobs before and after stay free.
TEST(SkinDocument, LockedViewsAreLeftAloneByRetargeting) {
  SkinRig r;
  r.build(
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<let lockids=\"1\"/>"
      "<knob x=\"30\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<autodisp x=\"0\" y=\"30\" w=\"40\" h=\"10\" id=\"60\" link=\"1\"/>"
      "<let/>"  // toggles it off again
      "<knob x=\"60\" y=\"0\" w=\"20\" h=\"20\" id=\"3\"/>");
  ASSERT_EQ(r.editor->getLockedViews().count(), 2);
  EXPECT_EQ(r.editor->getLockedViews()[0], r.frame->getView(1));
  EXPECT_EQ(r.editor->getLockedViews()[1], r.frame->getView(2));
  EXPECT_EQ(r.editor->getLockSwitch(), 0);

  r.effect->values[4] = 0.8f;
  // A free control tagged 1 gets the new tag and at once the effect's value for it. A locked one
  // keeps its tag, but a linked display follows even when locked, because its link is separate
  // from its tag. Tag 3 does not match and stays.
  r.editor->retargetControls(1, 4);
  EXPECT_EQ(r.view<CControl>(0)->getTag(), 4);
  EXPECT_FLOAT_EQ(r.view<CControl>(0)->getValue(), 0.8f);
  EXPECT_EQ(r.view<CControl>(1)->getTag(), 1);                       // locked
  EXPECT_EQ(r.view<CParamDisplayLink>(2)->getLinkedParameter(), 4);  // locked, still moved
  EXPECT_EQ(r.view<CControl>(3)->getTag(), 3);
}

TEST(SkinDocument, LetWithoutValueTogglesAndLeavesTheSwitchAsItWasAfterTwo) {
  SkinRig r;
  // The switch goes 1, 0, 1.
  r.build("<let lockids=\"1\"/><let/><let/>");
  EXPECT_EQ(r.editor->getLockSwitch(), 1);
  SkinRig t;
  t.build("<let lockids=\"2.5\"/><let/>");
  EXPECT_EQ(t.editor->getLockSwitch(), 0);  // anything but 0 toggles to 0
  SkinRig s;
  // The switch starts at 0, so the bare let sets it to 1. A value that cannot be calculated is
  // reported and leaves the switch alone; it neither clears nor toggles it.
  s.build("<let/><let lockids=\"nosuch\"/>");
  EXPECT_EQ(s.editor->getLockSwitch(), 1);
  EXPECT_EQ(messageTexts(),
            std::vector<std::string>({"Skin Error: Error calculating value of tag lockids for "
                                      "object LET"}));
}

TEST(SkinDocument, ReopeningRebuildsTheListsOnce) {
  SkinRig r;
  r.build("<autodisp x=\"0\" y=\"30\" w=\"40\" h=\"10\" id=\"60\" link=\"1\"/>" + menu(2, 3) +
          "<update src=\"1\" dst=\"60\"/>");
  // With the first build this makes three builds in all. Lists that were not emptied in between
  // would hold three entries each instead of one.
  for (int i = 0; i < 2; i++) {
    r.editor->close();
    ASSERT_TRUE(r.editor->open(nullptr));
  }
  EXPECT_EQ(r.editor->getLinkDisplays().count(), 1);
  EXPECT_EQ(r.editor->getSteppedIds().count(), 1);
  EXPECT_EQ(r.editor->getUpdatePairs().count(), 1);
  EXPECT_EQ(r.editor->getFrame()->getNbViews(), 2);
}

TEST(SkinDocument, IdleRefreshesLinkedAndHoverDisplays) {
  SkinRig r;
  r.build(
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"2\"/>"
      "<autodisp x=\"0\" y=\"30\" w=\"40\" h=\"10\" id=\"60\" link=\"5\"/>"
      "<anydisp x=\"100\" y=\"30\" w=\"60\" h=\"10\"/>");
  CParamDisplayLink* link = r.view<CParamDisplayLink>(1);
  CDisplay* hover = r.view<CDisplay>(2);
  ASSERT_EQ(r.editor->getHoverDisplay(), hover);
  EXPECT_EQ(hover->getTag(), 980);
  // The two calls let the displays take up their current values and be drawn, so the link is clean
  // before the value changes.
  r.idle();
  r.idle();
  EXPECT_FALSE(link->isDirty());
  r.effect->values[5] = 0.5f;  // set behind the editor's back: idle notices
  r.idle();
  EXPECT_TRUE(link->isDirty());

  r.effect->values[2] = 0.75f;
  // The point lies inside the 20 by 20 knob, so the hover display shows the text of parameter 2,
  // the knob's id.
  r.input.add(0, CPoint(5, 5));  // the mouse over the knob
  r.idle();
  EXPECT_STREQ(hover->getText(), "v=0.75");
  // The earlier position is removed first, so that the next idle sees the mouse only at the new
  // one. With no control under it the text becomes empty instead of keeping the last value.
  r.input.clear();
  r.input.add(0, CPoint(150, 80));  // over nothing
  r.idle();
  EXPECT_STREQ(hover->getText(), "");
}

// Hosts answer the audioMasterIdle of a mouse loop with the editor's idle. That idle only draws:
// a change from another thread and the hover display wait until the button is released.
TEST(SkinDocument, AnIdleInsideAMouseLoopOnlyDraws) {
  SkinRig r;
  r.build(
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<knob x=\"40\" y=\"0\" w=\"20\" h=\"20\" id=\"2\"/>"
      "<anydisp x=\"100\" y=\"30\" w=\"60\" h=\"10\"/>");
  CControl* other = r.view<CControl>(1);
  CDisplay* hover = r.view<CDisplay>(2);
  r.input.add(0, CPoint(150, 80));  // over nothing
  r.idle();
  ASSERT_STREQ(hover->getText(), "");

  struct HostIdle : CScriptedInput {
    std::function<void()> idle;
    void advance() override {
      CScriptedInput::advance();
      if (idle) idle();
    }
  } input;
  int idles = 0;
  input.idle = [&] {
    r.idle();
    idles++;
    EXPECT_FLOAT_EQ(other->getValue(), 0.f);
    EXPECT_STREQ(hover->getText(), "");
  };
  for (int i = 0; i < 3; i++) input.add(kLButton, CPoint(5, 5 - i));
  input.add(0, CPoint(5, 2));
  r.frame->setInputSource(&input);
  std::thread([&] { r.effect->setParameter(2, 0.6f); }).join();
  CPoint press(5, 5);
  r.frame->mouse(r.frame->getBackBuffer(), press, kLButton);
  EXPECT_GE(idles, 3);

  input.idle = nullptr;
  r.idle();  // released: the change and the hover display arrive
  EXPECT_FLOAT_EQ(other->getValue(), 0.6f);
  EXPECT_EQ(std::string(hover->getText()).rfind("v=", 0), 0u) << hover->getText();
}

TEST(SkinDocument, ChangesFromAnotherThreadWaitForIdle) {
  SkinRig r;
  r.build("<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>");
  CControl* knob = r.view<CControl>(0);
  // The thread is joined before the check, so the outcome does not depend on timing: the change is
  // held back because of the calling thread alone. It does not go through the redraw queue either,
  // which stays empty until idle applies the value.
  std::thread([&] { r.effect->setParameter(1, 0.6f); }).join();
  EXPECT_FLOAT_EQ(knob->getValue(), 0.f);  // no view is touched off the editor thread
  EXPECT_EQ(r.editor->getRedrawQueueLength(), 0);
  r.idle();
  EXPECT_FLOAT_EQ(knob->getValue(), 0.6f);

  // Written before the thread starts, so the value is in place when the program change is noted.
  // The next idle has to fetch it from the effect, since programChanged names no parameter.
  r.effect->values[1] = 0.2f;
  std::thread([&] { r.editor->programChanged(0.f); }).join();
  r.idle();
  EXPECT_FLOAT_EQ(knob->getValue(), 0.2f);
}

// Another thread sets parameters all the time while the editor opens, idles and closes: no view is
// touched from that thread (a ThreadSanitizer build of this test stays silent).
TEST(SkinDocument, ParametersFromAnotherThreadWhileTheEditorComesAndGoes) {
  SkinRig r;
  r.build(
      "<knob x=\"0\" y=\"0\" w=\"20\" h=\"20\" id=\"1\"/>"
      "<autodisp x=\"0\" y=\"30\" w=\"40\" h=\"10\" id=\"60\" link=\"1\"/>");
  // Atomic because one thread writes it while the other reads it in its loop condition.
  std::atomic<bool> stop{false};
  std::thread automation([&] {
    for (int i = 0; !stop; i++) {
      r.effect->setParameter(1, (i % 100) / 100.f);
      r.editor->programChanged(0.f);
    }
  });
  for (int cycle = 0; cycle < 20; cycle++) {
    ASSERT_TRUE(r.editor->open(nullptr));
    for (int i = 0; i < 5; i++) r.idle();
    r.editor->close();
  }
  // The other thread must have ended before the comparison, or it could change the effect's value
  // between the idle and the check. Opening and idling once more then brings in whatever was still
  // pending.
  stop = true;
  automation.join();
  r.editor->open(nullptr);
  r.idle();
  // Taken from the editor, since the frame stored by the rig at the build is gone after the
  // cycles.
  EXPECT_FLOAT_EQ(dynamic_cast<CControl*>(r.editor->getFrame()->getView(0))->getValue(),
                  r.effect->values[1]);
}
