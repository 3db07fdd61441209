// The game's windows never take the maximised state on Wayland.
//
// Weston maximises the focused window on its own key binding (Super+Shift+M)
// and ends the client if its next frame is not exactly the size it asked for.
// Qt 6.4 holds a fixed-size window to its size while it applies the request,
// before the program hears of it, and no public call lets the program see the
// request first. So the game steps in where Qt hears it: this executable
// exports its own wl_proxy_add_listener, which the dynamic linker prefers to
// libwayland-client's for every caller, Qt's shell plugin included. The
// listeners Qt gives each xdg_toplevel and xdg_surface are wrapped: a configure
// that asks for the maximised state is dropped, with the xdg_surface configure
// that seals it, so Qt never applies or acknowledges it, and the compositor is
// asked to unmaximise. Its next configure, the normal one, is the one Qt
// applies. A client may drop configures it has not acknowledged, so this is
// within the protocol. Every other event passes straight to Qt, and so does a
// maximised configure that comes straight back: a compositor that will not
// unmaximise is not one that ends its clients for keeping their size, and a
// window that takes no configure at all would be worse.
#include <dlfcn.h>
#include <wayland-client-core.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using Handler = void (*)(void);
using AddListener = int (*)(wl_proxy*, Handler*, void*);
using ToplevelConfigure = void (*)(void*, wl_proxy*, int32_t, int32_t, wl_array*);
using SurfaceConfigure = void (*)(void*, wl_proxy*, uint32_t);

// From the xdg-shell protocol.
constexpr uint32_t kStateMaximized = 1;   // xdg_toplevel.state
constexpr uint32_t kUnsetMaximized = 10;  // xdg_toplevel request opcode
// Events of xdg_toplevel by the version bound: configure and close, then
// configure_bounds (4) and wm_capabilities (5).
constexpr std::size_t kMaxToplevelEvents = 4;
// Maximised configures turned down in a row before they are let through.
constexpr int kMaxDeclined = 3;

std::size_t ToplevelEvents(uint32_t version) {
    return version >= 5 ? 4 : version >= 4 ? 3 : 2;
}

// libwayland-client's own functions. It is loaded by the time anything calls
// in here, since only its callers do.
struct Wayland {
    AddListener addListener = nullptr;
    const char* (*className)(wl_proxy*) = nullptr;
    uint32_t (*version)(wl_proxy*) = nullptr;
    const void* (*listener)(wl_proxy*) = nullptr;
    wl_proxy* (*marshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t,
                              ...) = nullptr;

    static const Wayland& Get() {
        static const Wayland wayland = Load();
        return wayland;
    }

private:
    static Wayland Load() {
        Wayland w;
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        auto find = [library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                dlsym(library, name));
        };
        if (!library) return w;
        find(w.addListener, "wl_proxy_add_listener");
        find(w.className, "wl_proxy_get_class");
        find(w.version, "wl_proxy_get_version");
        find(w.listener, "wl_proxy_get_listener");
        find(w.marshalFlags, "wl_proxy_marshal_flags");
        return w;
    }
};

// A listener of Qt's with the configure wrapped. Qt keeps one listener per
// interface for all its objects, so there are only ever a few of these.
struct Wrapped {
    const Handler* original;
    std::size_t events;
    std::array<Handler, kMaxToplevelEvents> table;
};

struct Wrappers {
    std::vector<std::unique_ptr<Wrapped>> all;
    // Set while the xdg_surface configure that seals a dropped toplevel
    // configure is still to come; the compositor sends the two together.
    bool dropNextSurfaceConfigure = false;
    int declinedInARow = 0;

    static Wrappers& Get() {
        static Wrappers wrappers;
        return wrappers;
    }

    Handler* For(const Handler* original, std::size_t events, Handler configure) {
        for (auto& wrapped : all)
            if (wrapped->original == original && wrapped->events == events)
                return wrapped->table.data();
        auto wrapped = std::make_unique<Wrapped>(Wrapped{original, events, {}});
        std::copy(original, original + events, wrapped->table.begin());
        wrapped->table[0] = configure;
        all.push_back(std::move(wrapped));
        return all.back()->table.data();
    }

    // Qt's handler for event 0 of the object, whose listener is one of ours.
    static Handler OriginalConfigure(wl_proxy* proxy) {
        const auto* table = static_cast<const Handler*>(Wayland::Get().listener(proxy));
        for (auto& wrapped : Get().all)
            if (wrapped->table.data() == table) return wrapped->original[0];
        return nullptr;
    }
};

bool AsksMaximised(const wl_array* states) {
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        if (state[i] == kStateMaximized) return true;
    return false;
}

void OnToplevelConfigure(void* data, wl_proxy* toplevel, int32_t width, int32_t height,
                         wl_array* states) {
    Wrappers& wrappers = Wrappers::Get();
    if (AsksMaximised(states) && wrappers.declinedInARow < kMaxDeclined) {
        ++wrappers.declinedInARow;
        wrappers.dropNextSurfaceConfigure = true;
        const Wayland& wayland = Wayland::Get();
        wayland.marshalFlags(toplevel, kUnsetMaximized, nullptr, wayland.version(toplevel), 0);
        return;
    }
    wrappers.declinedInARow = 0;
    reinterpret_cast<ToplevelConfigure>(Wrappers::OriginalConfigure(toplevel))(data, toplevel, width,
                                                                               height, states);
}

void OnSurfaceConfigure(void* data, wl_proxy* surface, uint32_t serial) {
    if (Wrappers::Get().dropNextSurfaceConfigure) {
        Wrappers::Get().dropNextSurfaceConfigure = false;
        return;
    }
    reinterpret_cast<SurfaceConfigure>(Wrappers::OriginalConfigure(surface))(data, surface, serial);
}

}  // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, Handler* implementation, void* data) {
    const Wayland& wayland = Wayland::Get();
    if (!wayland.addListener) return -1;
    if (wayland.className && wayland.version && wayland.listener && wayland.marshalFlags) {
        const char* name = wayland.className(proxy);
        if (std::strcmp(name, "xdg_toplevel") == 0)
            implementation = Wrappers::Get().For(implementation,
                                                 ToplevelEvents(wayland.version(proxy)),
                                                 reinterpret_cast<Handler>(OnToplevelConfigure));
        else if (std::strcmp(name, "xdg_surface") == 0)
            implementation = Wrappers::Get().For(implementation, 1,
                                                 reinterpret_cast<Handler>(OnSurfaceConfigure));
    }
    return wayland.addListener(proxy, implementation, data);
}
