// The document manager: one current document and its reactors.
#include "standin/core/doc_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class DocManager final : public TvApDocManager {
public:
    // The first document, serial 1, exists as soon as the manager does, so curDocument() is null
    // only after a close.
    DocManager() { open(); }

    void addReactor(TvApDocManagerReactor* reactor) override {
        // Null and repeated registrations are ignored, so a reactor is notified once per close and
        // a single removal is enough.
        if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
            reactors_.push_back(reactor);
    }
    void removeReactor(TvApDocManagerReactor* reactor) override {
        reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
    }
    TvApDocument* curDocument() const override { return current_.get(); }

    void close() {
        if (!current_) return;
        // A reactor may remove itself or others while it is notified: each
        // is called only while it is still registered.
        std::vector<TvApDocManagerReactor*> snapshot = reactors_;
        for (TvApDocManagerReactor* r : snapshot)
            if (std::find(reactors_.begin(), reactors_.end(), r) != reactors_.end())
                r->documentToBeDestroyed(current_.get());
        // Comes after the loop so that reactors still find a live document, both in their argument
        // and through curDocument().
        current_.reset();
    }
    void open() {
        if (current_) return;
        current_ = std::make_unique<TvApDocument>();
        // The count runs on across documents: closing the first and opening another gives serial
        // 2.
        current_->serial = ++serials_;
    }
    std::size_t reactorCount() const { return reactors_.size(); }

private:
    std::vector<TvApDocManagerReactor*> reactors_;
    std::unique_ptr<TvApDocument> current_;
    int serials_ = 0;
};

DocManager& Manager() {
    // Never deleted, so reactors can still unregister while static objects are destroyed at exit.
    static DocManager* manager = new DocManager;
    return *manager;
}

}  // namespace

void TvApDocManagerReactor::documentToBeDestroyed(TvApDocument*) {}

TvApDocManager* tvDocManagerPtr() { return &Manager(); }

namespace standin {
void CloseCurrentDocument() { Manager().close(); }
void OpenNewDocument() { Manager().open(); }
std::size_t DocManagerReactorCount() { return Manager().reactorCount(); }
}  // namespace standin
