#pragma once
// Per-document data of a module: a map from document to record that removes
// a document's entry when the document is about to be destroyed.
#include <map>

#include "rx.h"

template <class T>
class TvApDataManager : public TvApDocManagerReactor {
public:
    TvApDataManager() {
        if (TvApDocManager* m = tvDocManagerPtr()) m->addReactor(this);
    }
    ~TvApDataManager() override {
        if (TvApDocManager* m = tvDocManagerPtr()) m->removeReactor(this);
    }
    TvApDataManager(const TvApDataManager&) = delete;
    TvApDataManager& operator=(const TvApDataManager&) = delete;

    void documentToBeDestroyed(TvApDocument* document) override { data_.erase(document); }
    T& docData(TvApDocument* document) { return data_[document]; }
    std::size_t size() const { return data_.size(); }

private:
    std::map<TvApDocument*, T> data_;
};
