// The civil document's part of the command history. A snapshot holds the
// parts lists and styles as the drawing file writes them, and per network
// its name and one record per structure and pipe. A capture compares each
// item with the record at its place in the last snapshot and shares that
// record when nothing differs, and keeps the records in runs that are
// shared whole when none of theirs changed, so the snapshots around a
// command cost what it changed, not a copy of the drawing. A restore
// builds the document again from the records, as opening its file would.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "standin/civil/civil_internal.h"
#include "standin/console.h"
#include "standin/core/command_history.h"
#include "standin/drawing_file.h"

namespace standin::civil {

namespace {

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool SameBits(const TvGePoint3d& a, const TvGePoint3d& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

struct StructureRecord {
    std::u16string name;
    AutoRef<PartSize> size;
    TvGePoint3d location;
    double rotation = 0;
    double bottom = 0;
    AutoRef<Style> style;
};

struct PipeRecord {
    std::u16string name;
    AutoRef<PartSize> size;
    TvGePoint3d start;
    TvGePoint3d end;
    AutoRef<Style> style;
    std::optional<std::u16string> ends[2];  // the structure of the network at each end
    std::optional<std::int32_t> resetOption;
};

// The records of a network's items in runs of kRun, so that a step that
// changes a few items makes new runs only where they are, not a pointer
// for every item.
constexpr std::size_t kRun = 256;
template <class R>
using Run = std::vector<std::shared_ptr<const R>>;
template <class R>
struct Runs {
    std::vector<std::shared_ptr<const Run<R>>> runs;
    std::size_t size = 0;
    template <class F>
    void ForEach(const F& f) const {
        for (const auto& run : runs)
            for (const auto& record : *run) f(*record);
    }
};

struct NetworkRecord {
    std::u16string name;
    Runs<StructureRecord> structures;
    Runs<PipeRecord> pipes;
};

// The parts lists and styles: their text, and their sizes and styles in
// the order the text lists them, by which a record's size or style is
// found in the document built from the text.
struct CatalogRecord {
    std::string text;
    std::vector<AutoRef<PartSize>> sizes;
    std::vector<AutoRef<Style>> styles;  // pipe styles, then structure styles
};

struct CivilRecord {
    std::shared_ptr<const CatalogRecord> catalog;
    std::vector<std::shared_ptr<const NetworkRecord>> networks;
    std::size_t bytes = 0;  // of the records made for it, not shared with the one before
};

template <class T>
bool SameObjects(const std::vector<AutoRef<T>>& a, const std::vector<AutoRef<T>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].get() != b[i].get()) return false;
    return true;
}

// The snapshot captured or restored last: the one a capture compares with.
std::shared_ptr<const CivilRecord>& Last() {
    static auto* last = new std::shared_ptr<const CivilRecord>;
    return *last;
}

}  // namespace

struct CivilHistoryAccess {
    static bool Same(const StructureRecord& r, const Structure& s) {
        return r.size.get() == s.size_.get() && r.style.get() == s.style_.get() &&
               SameBits(r.location, s.location_) && SameBits(r.rotation, s.rotation_) &&
               SameBits(r.bottom, s.bottom_) && r.name == s.name_;
    }

    static bool SameEnd(const std::optional<std::u16string>& r, const Pipe& p, int e,
                        const Network& n) {
        const Structure* s = p.ends_[e].get();
        if (!s || s->network_ != &n) return !r;
        return r && *r == s->name_;
    }

    static bool Same(const PipeRecord& r, const Pipe& p, const Network& n) {
        return r.size.get() == p.size_.get() && r.style.get() == p.style_.get() &&
               SameBits(r.start, p.start_) && SameBits(r.end, p.end_) &&
               r.resetOption == p.resetOption_ && r.name == p.name_ &&
               SameEnd(r.ends[0], p, 0, n) && SameEnd(r.ends[1], p, 1, n);
    }

    static std::shared_ptr<const StructureRecord> Record(const Structure& s, std::size_t& bytes) {
        bytes += sizeof(StructureRecord) + 2 * s.name_.size() + 32;
        return std::make_shared<const StructureRecord>(
            StructureRecord{s.name_, s.size_, s.location_, s.rotation_, s.bottom_, s.style_});
    }

    static std::shared_ptr<const PipeRecord> Record(const Pipe& p, const Network& n,
                                                    std::size_t& bytes) {
        PipeRecord r{p.name_, p.size_, p.start_, p.end_, p.style_, {}, p.resetOption_};
        for (int e = 0; e < 2; ++e)
            if (const Structure* s = p.ends_[e].get(); s && s->network_ == &n) r.ends[e] = s->name_;
        bytes += sizeof(PipeRecord) + 2 * r.name.size() + 32;
        return std::make_shared<const PipeRecord>(std::move(r));
    }

    // The runs of records of items: each run of before whose items are all
    // the same is shared, and in a new run each record that is the same.
    template <class R, class Item, class Same, class Make>
    static Runs<R> Capture(const std::vector<AutoRef<Item>>& items, const Runs<R>* before,
                           const Same& same, const Make& make, std::size_t& bytes) {
        Runs<R> out;
        out.size = items.size();
        for (std::size_t r = 0; r * kRun < items.size(); ++r) {
            const std::size_t from = r * kRun;
            const std::size_t to = std::min(items.size(), from + kRun);
            const Run<R>* old = before && r < before->runs.size() ? before->runs[r].get() : nullptr;
            bool sameRun = old && old->size() == to - from;
            for (std::size_t i = from; sameRun && i < to; ++i)
                sameRun = same(*(*old)[i - from], *items[i].get());
            if (sameRun) {
                out.runs.push_back(before->runs[r]);
                continue;
            }
            auto run = std::make_shared<Run<R>>();
            run->reserve(to - from);
            for (std::size_t i = from; i < to; ++i) {
                const Item& item = *items[i].get();
                const bool kept = old && i - from < old->size() && same(*(*old)[i - from], item);
                run->push_back(kept ? (*old)[i - from] : make(item));
            }
            bytes += sizeof(Run<R>) + 16 * run->size() + 32;
            out.runs.push_back(std::move(run));
        }
        return out;
    }

    template <class R>
    static bool SameRuns(const Runs<R>& a, const Runs<R>& b) {
        if (a.size != b.size || a.runs.size() != b.runs.size()) return false;
        for (std::size_t r = 0; r < a.runs.size(); ++r)
            if (a.runs[r] != b.runs[r]) return false;
        return true;
    }

    // The network's record: `before` itself when nothing differs from it.
    static std::shared_ptr<const NetworkRecord> Capture(
        const Network& n, const std::shared_ptr<const NetworkRecord>& before, std::size_t& bytes) {
        auto record = std::make_shared<NetworkRecord>();
        record->name = n.name_;
        std::size_t made = 0;
        record->structures = Capture(
            n.structures_, before ? &before->structures : nullptr,
            [](const StructureRecord& r, const Structure& s) { return Same(r, s); },
            [&made](const Structure& s) { return Record(s, made); }, made);
        record->pipes = Capture(
            n.pipes_, before ? &before->pipes : nullptr,
            [&n](const PipeRecord& r, const Pipe& p) { return Same(r, p, n); },
            [&made, &n](const Pipe& p) { return Record(p, n, made); }, made);
        if (before && before->name == record->name &&
            SameRuns(before->structures, record->structures) &&
            SameRuns(before->pipes, record->pipes))
            return before;
        bytes += made + sizeof(NetworkRecord) +
                 16 * (record->structures.runs.size() + record->pipes.runs.size());
        return record;
    }

    // The catalog's record: `before` itself when nothing differs from it.
    static std::shared_ptr<const CatalogRecord> Capture(
        const CivilDocument& doc, const std::shared_ptr<const CatalogRecord>& before,
        std::size_t& bytes) {
        CatalogRecord c;
        c.text = SaveCivilCatalog(doc).dump();
        for (PartsList* list : doc.partsLists())
            for (PartFamily* family : list->families())
                for (PartSize* size : family->sizes())
                    c.sizes.push_back(AutoRef<PartSize>::Share(size));
        for (StyleKind kind : {StyleKind::Pipe, StyleKind::Structure})
            for (Style* style : doc.styles(kind)) c.styles.push_back(AutoRef<Style>::Share(style));
        if (before && before->text == c.text && SameObjects(before->sizes, c.sizes) &&
            SameObjects(before->styles, c.styles))
            return before;
        bytes += sizeof(CatalogRecord) + c.text.size() + 8 * (c.sizes.size() + c.styles.size());
        return std::make_shared<const CatalogRecord>(std::move(c));
    }

    static std::shared_ptr<const void> Capture() {
        const CivilDocument& doc = ActiveDocument();
        const std::shared_ptr<const CivilRecord> last = Last();
        auto record = std::make_shared<CivilRecord>();
        record->catalog = Capture(doc, last ? last->catalog : nullptr, record->bytes);
        const std::vector<Network*> networks = doc.networks();
        bool same =
            last && record->catalog == last->catalog && last->networks.size() == networks.size();
        record->networks.reserve(networks.size());
        for (std::size_t k = 0; k < networks.size(); ++k) {
            const std::shared_ptr<const NetworkRecord> before =
                last && k < last->networks.size() ? last->networks[k] : nullptr;
            record->networks.push_back(Capture(*networks[k], before, record->bytes));
            same = same && record->networks.back() == before;
        }
        if (same) return last;
        Last() = record;
        return record;
    }

    // The document of a snapshot, built as the file's reader builds it;
    // null with the reason when the snapshot cannot be built.
    static AutoRef<CivilDocument> Build(const CivilRecord& record, std::string* why) {
        AutoRef<CivilDocument> doc = MakeObject<CivilDocument>();
        const nlohmann::json catalog = nlohmann::json::parse(record.catalog->text, nullptr, false);
        if (catalog.is_discarded() || !LoadCivilCatalog(catalog, doc.get(), why)) return {};
        std::unordered_map<const void*, void*> now;  // object of the snapshot -> object of doc
        std::size_t i = 0;
        for (PartsList* list : doc->partsLists())
            for (PartFamily* family : list->families())
                for (PartSize* size : family->sizes())
                    if (i < record.catalog->sizes.size())
                        now[record.catalog->sizes[i++].get()] = size;
        std::size_t j = 0;
        for (StyleKind kind : {StyleKind::Pipe, StyleKind::Structure})
            for (Style* style : doc->styles(kind))
                if (j < record.catalog->styles.size())
                    now[record.catalog->styles[j++].get()] = style;
        if (i != record.catalog->sizes.size() || j != record.catalog->styles.size()) {
            *why = "its parts lists or styles do not read back";
            return {};
        }
        auto mapped = [&now](const void* object) -> void* {
            auto it = now.find(object);
            return it == now.end() ? nullptr : it->second;
        };
        for (const auto& nr : record.networks) {
            Network* n = doc->addNetwork(nr->name);
            if (n->name_ != nr->name) {
                *why = "two networks are named " + ToUtf8(nr->name);
                return {};
            }
            bool built = true;
            nr->structures.ForEach([&](const StructureRecord& sr) {
                if (!built) return;
                auto* size = static_cast<PartSize*>(mapped(sr.size.get()));
                Structure* s =
                    size ? n->addStructure(size, sr.location, sr.rotation, sr.name) : nullptr;
                if (!s) {
                    *why = "the structure " + ToUtf8(sr.name) + " is refused";
                    built = false;
                    return;
                }
                s->bottom_ = sr.bottom;
                s->style_ = AutoRef<Style>::Share(static_cast<Style*>(mapped(sr.style.get())));
            });
            nr->pipes.ForEach([&](const PipeRecord& pr) {
                if (!built) return;
                auto* size = static_cast<PartSize*>(mapped(pr.size.get()));
                Pipe* p = size ? n->addPipe(size, pr.start, pr.end, pr.name) : nullptr;
                if (!p) {
                    *why = "the pipe " + ToUtf8(pr.name) + " is refused";
                    built = false;
                    return;
                }
                p->style_ = AutoRef<Style>::Share(static_cast<Style*>(mapped(pr.style.get())));
                for (int e = 0; e < 2; ++e)
                    if (pr.ends[e])
                        p->ends_[e] = AutoRef<Structure>::Share(n->findStructure(*pr.ends[e]));
                p->resetOption_ = pr.resetOption;
            });
            if (!built) return {};
        }
        return doc;
    }

    static void Restore(const std::shared_ptr<const void>& state) {
        auto record = std::static_pointer_cast<const CivilRecord>(state);
        if (!record) return;
        std::string why;
        AutoRef<CivilDocument> doc = Build(*record, &why);
        if (!doc) {
            ConsoleWrite("warning: the civil document could not be restored (" + why + ")\n");
            return;
        }
        SetActiveDocument(std::move(doc));
        Last() = record;
    }
};

namespace {

const bool kRegistered = [] {
    CaptureSectionApart("civil");
    return RegisterHistoryStatePart(
        {"civil", [] { return CivilHistoryAccess::Capture(); },
         [](const std::shared_ptr<const void>& state) { CivilHistoryAccess::Restore(state); },
         [](const std::shared_ptr<const void>& a, const std::shared_ptr<const void>& b) {
             return a == b;
         },
         [](const std::shared_ptr<const void>& state) {
             return state ? static_cast<const CivilRecord*>(state.get())->bytes : std::size_t{0};
         }});
}();

}  // namespace

}  // namespace standin::civil
