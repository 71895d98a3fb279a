# The editor toolkit (VSTGUI classes on xcb, cairo and pango), the VST3 editor
# view over it, the host-side window that shows plug-in views, and their tests.

find_package(PkgConfig REQUIRED)
pkg_check_modules(VSTGUI_DEPS REQUIRED IMPORTED_TARGET xcb xcb-keysyms cairo cairo-xcb pangocairo)
pkg_check_modules(HOSTGUI_DEPS REQUIRED IMPORTED_TARGET xcb xcb-xtest xcb-keysyms cairo)

# The toolkit: widgets apart from the platform (platform/x11, platform/cairo).
# Static and position-independent, so that the plug-in module can take it in.
add_library(vstgui_toolkit STATIC
  source/vstgui/cfont.cpp
  source/vstgui/cdrawcontext.cpp
  source/vstgui/cbitmap.cpp
  source/vstgui/cvstguitimer.cpp
  source/vstgui/cview.cpp
  source/vstgui/cviewcontainer.cpp
  source/vstgui/cframe.cpp
  source/vstgui/controls/ccontrol.cpp
  source/vstgui/controls/cparamdisplay.cpp
  source/vstgui/controls/ctextlabel.cpp
  source/vstgui/controls/cslider.cpp
  source/vstgui/controls/cpopuplist.cpp
  source/vstgui/controls/coptionmenu.cpp
  source/vstgui/controls/ccheckbox.cpp
  source/vstgui/offscreen/offscreenimage.cpp
  source/vstgui/platform/platformfactory.cpp
  source/vstgui/platform/cairo/cairobitmap.cpp
  source/vstgui/platform/x11/x11runloop.cpp
  source/vstgui/platform/x11/bufferedwindow.cpp
  source/vstgui/platform/x11/x11frame.cpp
  source/vstgui/platform/x11/x11popup.cpp
  source/vstgui/platform/x11/x11timer.cpp
)
target_include_directories(vstgui_toolkit PUBLIC source)
target_link_libraries(vstgui_toolkit PUBLIC PkgConfig::VSTGUI_DEPS PRIVATE solenne_warnings)
set_target_properties(vstgui_toolkit PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The SDK's VSTGUIEditor (an EditorView that shows a toolkit frame).
add_library(vstgui_editor STATIC source/sdk/vstguieditor.cpp)
target_include_directories(vstgui_editor PUBLIC source)
target_link_libraries(vstgui_editor PUBLIC vstgui_toolkit vst3sdk PRIVATE solenne_warnings)
set_target_properties(vstgui_editor PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# Host side: a window with a run loop that shows plug-in views; XTest input and read-back.
add_library(vsthost_gui STATIC
  source/host/RunLoop.cpp
  source/host/HostWindow.cpp
)
target_include_directories(vsthost_gui PUBLIC source)
target_link_libraries(vsthost_gui PUBLIC vsthost PkgConfig::HOSTGUI_DEPS PRIVATE solenne_warnings)

if(SOLENNE_BUILD_TESTS)
  # Widgets drawn into memory: no display needed.
  add_executable(gui_offscreen_tests
    tests/gui/GuiTestSupport.cpp
    tests/gui/ControlValueTest.cpp
    tests/gui/OffscreenWidgetTest.cpp
    tests/gui/BitmapTest.cpp
  )
  target_link_libraries(gui_offscreen_tests PRIVATE vstgui_toolkit GTest::gtest_main solenne_warnings)
  gtest_discover_tests(gui_offscreen_tests)

  # Real windows, real input: each test gets an Xvfb server of its own (the
  # wrapper starts one on a free display and stops it), so they run in parallel.
  add_executable(gui_xvfb_tests
    tests/gui/GuiTestSupport.cpp
    tests/gui/XvfbEditorFixture.cpp
    tests/gui/XvfbInputTest.cpp
    tests/gui/XvfbMenuTest.cpp
    tests/gui/XvfbLifecycleTest.cpp
  )
  target_link_libraries(gui_xvfb_tests PRIVATE vstgui_editor vsthost_gui GTest::gtest_main solenne_warnings)
  set_target_properties(gui_xvfb_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "bash;${CMAKE_CURRENT_SOURCE_DIR}/scripts/run_with_xvfb.sh")
  gtest_discover_tests(gui_xvfb_tests PROPERTIES TIMEOUT 60 LABELS xvfb)
endif()
