/*
 * Turns loaded skeleton data into lines of text, so that two loads can be compared with a plain
 * string comparison. dumpData builds a Dumper for one dump; dump walks the data in a fixed
 * sequence and hands skin entries and timelines to helpers that append to the same stream.
 * DumpScope decides which parts are left out, so that data from an older version can match data
 * from a newer one. Nothing is sorted: items appear in stored order, so a reader that builds the
 * same items in another order gives a different dump.
 */
#pragma once
// A text form of skeleton data for comparing what two readers built.
#include <charconv>
#include <sstream>
#include <string>

#include "spine/SkeletonData.h"

namespace spine::test {

// Callers fill this by position, as in DumpScope{true, true, false}, so reordering the fields
// would silently change what they ask for.
struct DumpScope {
    bool paths = true;    // path constraints, attachments and timelines (3.4.02 on)
    bool linked = true;   // linked meshes (3.4.02 on)
    bool only36 = false;  // 3.6 additions: dark colours, clipping, two-colour timelines, orders, local flags
};

// Good for one dump only: out_ is not cleared, so a second call to dump would return the first
// text with the second appended.
class Dumper {
public:
    explicit Dumper(DumpScope scope) : s_(scope) {}

    std::string dump(const spSkeletonData& d) {
        // Set before any timeline is written, because the draw order code looks up slot names
        // through it.
        data_ = &d;
        // The hash is printed, so fixtures to be compared must share it. The version string is
        // left out, as it differs between versions.
        out_ << "skeleton " << d.hash << " " << num(d.width) << " " << num(d.height) << "\n";
        for (auto& b : d.bones)
            out_ << "bone " << b->index << " " << b->name << " " << (b->parent ? b->parent->name : "-") << " "
                 << nums({b->length, b->x, b->y, b->rotation, b->scaleX, b->scaleY, b->shearX, b->shearY}) << " mode "
                 << b->transformMode << "\n";
        for (auto& sl : d.slots) {
            // Goes by the name of the slot that only the 3.6 fixture has; a renamed slot would
            // show up in the comparisons between versions.
            if (!s_.only36 && sl->name == "clipSlot") continue;
            // The flag, not an empty string, decides whether "-" is printed, so a slot without an
            // attachment differs from one whose attachment name is empty.
            out_ << "slot " << sl->index << " " << sl->name << " " << sl->boneData->name << " " << color(sl->color) << " "
                 << (sl->hasAttachmentName ? sl->attachmentName : "-") << " blend " << sl->blendMode;
            if (s_.only36) out_ << " dark " << (sl->darkColor ? color(*sl->darkColor) : "-");
            out_ << "\n";
        }
        for (auto& c : d.ikConstraints) {
            out_ << "ik " << c->name << bones(c->bones) << " -> " << c->target->name << " " << c->bendDirection << " " << num(c->mix);
            if (s_.only36) out_ << " order " << c->order;
            out_ << "\n";
        }
        for (auto& c : d.transformConstraints) {
            out_ << "transform " << c->name << bones(c->bones) << " -> " << c->target->name << " "
                 << nums({c->offsetRotation, c->offsetX, c->offsetY, c->offsetScaleX, c->offsetScaleY, c->offsetShearY,
                          c->rotateMix, c->translateMix, c->scaleMix, c->shearMix});
            if (s_.only36) out_ << " order " << c->order << " local " << c->local << " relative " << c->relative;
            out_ << "\n";
        }
        if (s_.paths)
            for (auto& c : d.pathConstraints)
                out_ << "path " << c->name << bones(c->bones) << " -> " << c->target->name << " " << c->positionMode << c->spacingMode
                     << c->rotateMode << " " << nums({c->offsetRotation, c->position, c->spacing, c->rotateMix, c->translateMix})
                     << "\n";
        for (auto& skin : d.skins) {
            out_ << "skin " << skin->name << (skin.get() == d.defaultSkin ? " (default)" : "") << "\n";
            for (auto& e : skin->entries) attachment(e);
        }
        for (auto& e : d.events)
            out_ << "event " << e->name << " " << e->intValue << " " << num(e->floatValue) << " " << (e->hasString ? e->stringValue : "-")
                 << "\n";
        for (auto& a : d.animations) {
            out_ << "animation " << a->name << " " << num(a->duration) << "\n";
            for (auto& t : a->timelines) timeline(*t);
        }
        return out_.str();
    }

private:
    // Locale-independent, so dumps compare while another thread switches the numeric locale.
    static std::string num(float f) {
        // Six significant digits hide tiny rounding differences between readers: 128/255 prints as
        // 0.501961. to_chars writes no terminating zero, so the string is built from the range up
        // to the returned end.
        char buf[32];
        auto end = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general, 6).ptr;
        return std::string(buf, end);
    }
    static std::string nums(std::initializer_list<float> fs) {
        std::string s;
        // A printed number is never empty, so an empty s can only mean the first value; 1 and 2.5
        // give "1,2.5".
        for (float f : fs) s += (s.empty() ? "" : ",") + num(f);
        return s;
    }
    template <class V>
    static std::string list(const V& v) {
        std::string s = "[";
        // Integers go through float and num as well, so a value of more than six digits would be
        // rounded in the dump.
        for (auto x : v) s += num((float)x) + " ";
        return s + "]";
    }
    static std::string color(const spColor& c) { return nums({c.r, c.g, c.b, c.a}); }
    static std::string bones(const std::vector<spBoneData*>& list) {
        std::string s;
        for (auto* b : list) s += " " + b->name;
        return s;
    }

    void vertices(const spVertexAttachment& v) {
        out_ << " wvl " << v.worldVerticesLength << " bones " << list(v.bones) << " vertices " << list(v.vertices);
    }

    // The scope checks come before any output, so a skipped attachment leaves no trace of a line.
    // They test for null first, because an entry may have no attachment and is then printed as
    // "none".
    void attachment(const spSkinEntry& e) {
        const spAttachment* a = e.attachment.get();
        if (a && a->type == SP_ATTACHMENT_PATH && !s_.paths) return;
        if (a && a->type == SP_ATTACHMENT_LINKED_MESH && !s_.linked) return;
        if (a && a->type == SP_ATTACHMENT_CLIPPING && !s_.only36) return;
        out_ << "  " << e.slotIndex << "/" << e.name << ": ";
        if (!a) {
            out_ << "none\n";
            return;
        }
        out_ << a->name << " type " << a->type;
        switch (a->type) {
            case SP_ATTACHMENT_REGION: {
                auto* r = static_cast<const spRegionAttachment*>(a);
                out_ << " " << r->path << " " << nums({r->x, r->y, r->scaleX, r->scaleY, r->rotation, r->width, r->height}) << " "
                     << color(r->color) << " offset " << list(r->offset);
                break;
            }
            case SP_ATTACHMENT_MESH:
            case SP_ATTACHMENT_LINKED_MESH: {
                auto* m = static_cast<const spMeshAttachment*>(a);
                // The parent is printed by name, since its address differs from load to load and
                // would make equal data look different.
                out_ << " " << m->path << " " << color(m->color) << " uvs " << list(m->regionUVs) << " tri " << list(m->triangles)
                     << " hull " << m->hullLength << " edges " << list(m->edges) << " " << nums({m->width, m->height})
                     << " parent " << (m->parentMesh ? m->parentMesh->name : "-") << " inherit " << m->inheritDeform;
                vertices(*m);
                break;
            }
            case SP_ATTACHMENT_PATH: {
                auto* p = static_cast<const spPathAttachment*>(a);
                out_ << " closed " << p->closed << " speed " << p->constantSpeed << " lengths " << list(p->lengths);
                vertices(*p);
                break;
            }
            case SP_ATTACHMENT_CLIPPING: {
                auto* c = static_cast<const spClippingAttachment*>(a);
                out_ << " end " << (c->endSlot ? c->endSlot->name : "-");
                vertices(*c);
                break;
            }
            // Every type without a case above must derive from spVertexAttachment, or this cast is
            // wrong. A new kind without vertices needs its own case.
            default: vertices(*static_cast<const spVertexAttachment*>(a)); break;
        }
        out_ << "\n";
    }

    void timeline(const spTimeline& t) {
        // Depends on the path timeline kinds standing next to each other in the enum, with spacing
        // between position and mix.
        bool pathKind = t.type >= SP_TIMELINE_PATHCONSTRAINTPOSITION && t.type <= SP_TIMELINE_PATHCONSTRAINTMIX;
        if (pathKind && !s_.paths) return;
        if (t.type == SP_TIMELINE_TWOCOLOR && !s_.only36) return;
        out_ << "  timeline " << t.type << " index " << t.index << " frames " << list(t.frames) << " curves";
        // Curves are stored in blocks of SP_CURVE_SIZE floats whose first value is the curve type.
        // For a Bezier block the two values after it are printed too, which is enough to notice a
        // different curve without listing the whole block.
        for (size_t i = 0; i < t.curves.size(); i += SP_CURVE_SIZE) {
            out_ << " " << t.curves[i];
            if ((int)t.curves[i] == SP_CURVE_BEZIER) out_ << "(" << num(t.curves[i + 1]) << "," << num(t.curves[i + 2]) << ")";
        }
        if (t.type == SP_TIMELINE_ATTACHMENT) {
            auto& a = static_cast<const spAttachmentTimeline&>(t);
            // hasName runs parallel to attachmentNames and marks the frames that clear the slot,
            // shown as "-".
            for (size_t i = 0; i < a.attachmentNames.size(); ++i) out_ << " " << (a.hasName[i] ? a.attachmentNames[i] : "-");
        } else if (t.type == SP_TIMELINE_DEFORM) {
            auto& d = static_cast<const spDeformTimeline&>(t);
            out_ << " of " << d.attachment->name;
            for (auto& v : d.frameVertices) out_ << " " << list(v);
        } else if (t.type == SP_TIMELINE_DRAWORDER) {
            // The setup order (JSON frames without offsets) and the identity (binary frames) draw alike.
            auto& d = static_cast<const spDrawOrderTimeline&>(t);
            for (auto& o : d.drawOrders) {
                // Works on a copy because the data is const. With four slots, an empty order is
                // written out as 0 1 2 3.
                std::vector<int> order = o;
                if (order.empty())
                    for (int i = 0; i < d.slotsCount; ++i) order.push_back(i);
                // Has to follow the filling step: an empty order expanded afterwards would bring
                // the extra slot back. If slot 4 is clipSlot, 0 1 2 3 4 becomes 0 1 2 3.
                if (!s_.only36)  // the 3.6 fixture's extra clipping slot
                    std::erase_if(order, [&](int slot) { return data_->slots[(size_t)slot]->name == "clipSlot"; });
                out_ << " " << list(order);
            }
        } else if (t.type == SP_TIMELINE_EVENT) {
            // The values come from the event in the timeline, not from its data, so a frame that
            // overrides the setup values is compared by what it really holds.
            for (auto& e : static_cast<const spEventTimeline&>(t).events)
                out_ << " " << e->data->name << "@" << num(e->time) << ":" << e->intValue << "," << num(e->floatValue) << ","
                     << (e->hasString ? e->stringValue : "-");
        }
        out_ << "\n";
    }

    DumpScope s_;
    // Borrowed from the caller of dump, not owned.
    const spSkeletonData* data_ = nullptr;
    std::ostringstream out_;
};

// Without a scope, paths and linked meshes are included and the 3.6 additions are left out.
inline std::string dumpData(const spSkeletonData& d, DumpScope scope = {}) { return Dumper(scope).dump(d); }

}  // namespace spine::test
