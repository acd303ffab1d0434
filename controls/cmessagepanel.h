// A message shown over the editor's own frame, as a message box would be: a caption bar, the text
// with its line breaks and an OK button, in a box centred in the frame. The editor makes it the
// frame's modal view, so no other control takes the mouse while it is up. A click on OK (press
// and release on the button) sets the value to 1 and tells the listener, which takes the panel
// down.
#pragma once

#include <string>
#include <vector>

#include "host/gui/cview.h"

class CMessagePanel : public VSTGUI::CControl {
 public:
  // The box is sized to the text (measured with measure, the frame's context) and kept inside
  // frameSize.
  CMessagePanel(const VSTGUI::CRect& frameSize, VSTGUI::CControlListener* listener, long tag,
                const char* caption, const char* text, VSTGUI::CDrawContext* measure);
  ~CMessagePanel() override;

  void draw(VSTGUI::CDrawContext* pContext) override;
  void mouse(VSTGUI::CDrawContext* pContext, VSTGUI::CPoint& where, long buttons = -1) override;

  const std::string& getCaption() const { return caption; }
  const std::vector<std::string>& getLines() const { return lines; }
  // The OK button, in frame coordinates.
  VSTGUI::CRect buttonRect() const;

 private:
  std::string caption;
  std::vector<std::string> lines;
};
