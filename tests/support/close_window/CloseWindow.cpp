// Asks the window of a given name to close, as the window manager's close button does: a
// WM_DELETE_WINDOW message, so the program runs its own shut-down.
//
//     qm_close_window [name]    (default "Quellmark"; the display is $DISPLAY)
//
// Exit status: 0 when the message was sent, 1 without a display, 2 when no such window exists.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool hasName(Display* display, Window window, const std::string& name) {
    char* windowName = nullptr;
    if (XFetchName(display, window, &windowName) && windowName) {
        const bool same = name == windowName;
        XFree(windowName);
        if (same)
            return true;
    }
    // The UTF-8 title, as SFML also sets it.
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        const bool same = name == std::string(reinterpret_cast<char*>(data), count);
        XFree(data);
        return same;
    }
    return false;
}

Window find(Display* display, Window window, const std::string& name) {
    if (hasName(display, window, name))
        return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = find(display, children[i], name);
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "Quellmark";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "qm_close_window: no display\n");
        return 1;
    }
    const Window window = find(display, DefaultRootWindow(display), name);
    if (!window) {
        std::fprintf(stderr, "qm_close_window: no window named %s\n", name.c_str());
        XCloseDisplay(display);
        return 2;
    }
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
