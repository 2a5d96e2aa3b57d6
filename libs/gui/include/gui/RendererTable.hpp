#pragma once

#include "gui/String.hpp"
#include "gui/Texture.hpp"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace gui::detail {
// The renderer properties a widget type W reads itself through its accessor type R, one entry per
// property name. A widget's rendererChanged applies its table and hands other names to its base.
template <class W, class R> class RendererTable {
public:
    using Apply = std::function<void(W&, const R&)>;
    struct Entry {
        // Decoded once, with the table: a widget's every renderer change is looked up here.
        String property;
        Apply apply;
    };

    RendererTable(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // Keeps the getter's value in a member of W (or of one of its bases).
    template <class C, class T, class Value>
    static Entry cache(const char* property, T C::*member, Value (R::*getter)() const) {
        return {property, [member, getter](W& widget, const R& renderer) { widget.*member = (renderer.*getter)(); }};
    }
    // Gives a sprite member the getter's texture.
    template <class C, class S> static Entry texture(const char* property, S C::*sprite, Texture (R::*getter)() const) {
        return {property,
                [sprite, getter](W& widget, const R& renderer) { (widget.*sprite).setTexture((renderer.*getter)()); }};
    }
    static Entry call(const char* property, Apply apply) { return {property, std::move(apply)}; }

    // False when the property is none of W's own.
    bool apply(W& widget, const String& property) const {
        for (const Entry& entry : m_entries)
            if (property == entry.property) {
                entry.apply(widget, *std::as_const(widget).getSharedRenderer());
                return true;
            }
        return false;
    }

private:
    std::vector<Entry> m_entries;
};
} // namespace gui::detail
