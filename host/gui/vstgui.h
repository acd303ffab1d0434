// The toolkit core in one include (namespace VSTGUI, the version-3 class shapes).
//
//   cgeometry.h        CPoint, CRect (half-open), CColor, the standard colours and the global
//                      transparent key kTransparentCColor
//   creferencecounter.h  remember() / forget()
//   cbitmap.h          CBitmap: picture, size, draw / drawTransparent / drawAlphaBlend
//   cdrawcontext.h     CDrawContext, COffscreenContext, fonts (CFont ids 0..7), faces, alignment,
//                      mouse bits (CButton)
//   cview.h            CView, CControlListener, CControl
//   cframe.h           CFrame: views, modal and edit view, idle redraw, mouse dispatch, PNG output
//   cinputsource.h     CInputSource, CScriptedInput: the mouse of a frame without a window
//   cplatform.h        the seam to the backends in host/platform/ (surfaces, windows)
//
// The standard controls:
//   ccontrolstyle.h    the style bits of the controls (orientation, direction, frame styles)
//   cparamdisplay.h    CParamDisplay          cslider.h       CSlider
//   cknob.h            CKnob, CAnimKnob       conoffbutton.h  COnOffButton
//   ckickbutton.h      CKickButton            cswitch.h       CVerticalSwitch, CHorizontalSwitch
//   csplashscreen.h    CSplashScreen          coptionmenu.h   COptionMenu
//   coptionmenupopup.h COptionMenuPopup, the open list of a COptionMenu
//   cvumeter.h         CVuMeter
//
// The editor base AEffGUIEditor (host/vst/aeffguieditor.h) implements VSTGUIEditorInterface.
#pragma once

#include "host/gui/cbitmap.h"
#include "host/gui/ceditorinterface.h"
#include "host/gui/cdrawcontext.h"
#include "host/gui/cframe.h"
#include "host/gui/cgeometry.h"
#include "host/gui/cinputsource.h"
#include "host/gui/cview.h"

#include "host/gui/ccontrolstyle.h"
#include "host/gui/ckickbutton.h"
#include "host/gui/cknob.h"
#include "host/gui/conoffbutton.h"
#include "host/gui/coptionmenu.h"
#include "host/gui/coptionmenupopup.h"
#include "host/gui/cparamdisplay.h"
#include "host/gui/cslider.h"
#include "host/gui/csplashscreen.h"
#include "host/gui/cswitch.h"
#include "host/gui/cvumeter.h"
