#pragma once

namespace sarvinel {

// Gives every window of the process that uses the screen's own visual the
// screen's default colormap, on an X11 display.
//
// Qt's xcb platform creates a colormap of its own for its windows, so the
// screen holds two colormaps. Tools that read the screen the way `xwd`
// does then take it as a screen of several colormaps and put the picture
// together window by window, and a window that lies wholly inside another
// window of the program, over a third one, comes out black although the
// server holds its pixels: a help window or a dialog centred over the
// Writing Assembly or the Vault Map was captured as a black rectangle. With
// one colormap such a tool reads the screen as it is. A TrueColor visual
// takes its colours from the pixels alone, so drawing is the same with
// either colormap.
class DefaultColormapWindows final {
public:
    // From now on, and for the windows that exist already; does nothing on
    // a display other than X11.
    static void install();
};

} // namespace sarvinel
