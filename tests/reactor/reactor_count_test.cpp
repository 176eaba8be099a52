// The reactor's count at the ends of its 32 bits: erasing and un-erasing a
// watched object wrap it around, as the filed value allows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>

#include "app/quenlow_module.h"
#include "standin/db/database.h"
#include "standin/drawing_file.h"

namespace db = standin::db;

namespace {

constexpr int kLoad = 1;
constexpr int kUnload = 2;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A drawing of one point watched by a reactor whose filed count is `count`.
std::string WatchedPoint(std::int64_t count) {
    return R"({"format": "telvane-drawing", "version": 1, "objects": {"nextHandle": "3", "items": [
        {"appName": "", "class": "TvDbPoint", "dxfName": "POINT", "proxyFlags": 0,
         "data": [[5, "1"], [330, "0"], [102, "{TELV_REACTORS"], [330, "2"], [102, "}"],
                  [100, "TvDbPoint"], [1, "S"], [10, [1.0, 2.0, 0.0]]]},
        {"appName": "RotateMoveEraseReactor", "class": "IVRASVK_NetReactor",
         "dxfName": "IVRA_SVK_NET_NOTIFIER", "proxyFlags": 0,
         "data": [[5, "2"], [330, "1"], [100, "IVRASVK_NetReactor"], [90, )" +
           std::to_string(count) + "]]}]}}";
}

class ReactorCount : public ::testing::Test {
protected:
    void SetUp() override {
        standin::NewDrawing();
        ASSERT_EQ(tvrxEntryPoint(kLoad, nullptr), 0);
        path_ = ::testing::TempDir() + "reactor_count_" + std::to_string(::getpid()) + ".json";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        standin::NewDrawing();
        tvrxEntryPoint(kUnload, nullptr);
    }
    // The count filed in the reactor object 2.
    std::int64_t Count() {
        db::ObjectInfo info;
        if (!db::DescribeObject(0x2, &info) || info.data.empty() || info.data.back()[0] != 90)
            return -999;
        return info.data.back()[1].get<std::int64_t>();
    }
    std::string path_;
};

TEST_F(ReactorCount, EraseAndUneraseWrapAtTheEndsOfTheCount) {
    struct Case {
        std::int32_t start;
        std::int64_t afterErase;
        std::int64_t afterUnerase;
    } cases[] = {
        // Erasing at the lowest count wraps to the highest; un-erasing
        // there wraps back to the lowest.
        {kMin, kMax, kMin},
        {kMax, kMax - 1, kMax},
        {kMin + 1, kMin, kMin + 1},
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        std::ofstream(path_) << WatchedPoint(c.start);
        std::string error;
        ASSERT_TRUE(standin::OpenDrawing(path_, &error)) << error;
        ASSERT_EQ(Count(), c.start);
        ASSERT_EQ(db::EraseObject(0x1, true), Telv::eOk);
        EXPECT_EQ(Count(), c.afterErase) << c.start;
        ASSERT_EQ(db::EraseObject(0x1, false), Telv::eOk);
        EXPECT_EQ(Count(), c.afterUnerase) << c.start;
    }
}

}  // namespace
