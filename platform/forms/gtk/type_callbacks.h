// GObject's type callbacks take untyped pointers; ours take the class or instance they set
// up. These turn one into the other, where a type is registered, in one place.
#pragma once

#include <glib-object.h>

namespace forms::gtk {

template <class Class> GClassInitFunc class_init_of(void (*init)(Class*, gpointer)) noexcept {
    return reinterpret_cast<GClassInitFunc>(reinterpret_cast<void (*)()>(init));
}

template <class Instance>
GInstanceInitFunc instance_init_of(void (*init)(Instance*, gpointer)) noexcept {
    return reinterpret_cast<GInstanceInitFunc>(reinterpret_cast<void (*)()>(init));
}

template <class Interface>
GInterfaceInitFunc interface_init_of(void (*init)(Interface*, gpointer)) noexcept {
    return reinterpret_cast<GInterfaceInitFunc>(reinterpret_cast<void (*)()>(init));
}

} // namespace forms::gtk
