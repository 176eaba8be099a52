#include <gtest/gtest.h>

#include "recorder.h"
#include "standin/db/database.h"

namespace db = standin::db;
using json = nlohmann::json;

namespace {

class ObjectsSection : public ::testing::Test {
protected:
    void SetUp() override {
        db::Clear();
        if (!Recorder::cls || tvrxFindTvRxClass(u"TestRecorder") != Recorder::cls)
            RegisterRecorder();
    }
    void TearDown() override { db::Clear(); }
};

// A record of a class no one registered, with a key of its own.
const char* kForeign = R"({"appName":"Elsewhere","class":"ForeignThing","data":[[5,"A"],[330,"1"],
    [100,"ForeignThing"],[1,"x"],[40,0.1],[90,-5]],"dxfName":"FOREIGN","note":"kept","proxyFlags":0})";

}  // namespace

TEST_F(ObjectsSection, SavedObjectsLoadBackAsTheyWere) {
    TvDbHandle point = 0, reactor = 0;
    ASSERT_EQ(db::AddPoint(u"Schacht 1", {1.5, -2, 0.25}, &point), Telv::eOk);
    ASSERT_EQ(db::CreateReactor(u"TestRecorder", point, &reactor), Telv::eOk);
    TvDbHandle gone = 0;
    ASSERT_EQ(db::AddPoint(u"gone", {0, 0, 0}, &gone), Telv::eOk);
    ASSERT_EQ(db::EraseObject(gone, true), Telv::eOk);
    const json saved = db::SaveSection();
    // Handles 1, 2 and 3 were given out. The erased object 3 is missing from the items, but its
    // handle still counts, so the next one is 4.
    EXPECT_EQ(saved["nextHandle"], "4");
    ASSERT_EQ(saved["items"].size(), 2u);  // erased objects are not saved
    // The point's reactor list is part of its data, in group 102 braces. It names object 2, whose
    // own record comes later, so loading has to cope with handles of objects it has not met yet.
    EXPECT_EQ(saved["items"][0], json::parse(R"({"appName":"","class":"TvDbPoint","dxfName":"POINT",
        "proxyFlags":0,"data":[[5,"1"],[330,"0"],[102,"{TELV_REACTORS"],[330,"2"],[102,"}"],
        [100,"TvDbPoint"],[1,"Schacht 1"],[10,[1.5,-2.0,0.25]]]})"));

    db::Clear();
    std::string error;
    ASSERT_TRUE(db::LoadSection(saved, &error)) << error;
    // Saving again gives the same section, so neither the objects nor nextHandle changed on the
    // way. Loading leaves no undo steps.
    EXPECT_EQ(db::SaveSection(), saved);
    EXPECT_EQ(db::UndoStepCount(), 0u);
    TvDbHandle next = 0;
    ASSERT_EQ(db::AddPoint(u"new", {0, 0, 0}, &next), Telv::eOk);
    EXPECT_EQ(next, 4u);  // handles of the saved drawing are not reused

    // The loaded reactor is notified.
    Recorder::log.clear();
    ASSERT_EQ(db::MovePoint(point, {2, 2, 2}), Telv::eOk);
    EXPECT_EQ(Recorder::log, (std::vector<std::string>{"modified 1"}));
}

TEST_F(ObjectsSection, ObjectsOfUnknownClassesAreKeptUnchanged) {
    const json section =
        json::parse(std::string(R"({"nextHandle":"B","items":[)") + kForeign + "]}");
    std::string error;
    ASSERT_TRUE(db::LoadSection(section, &error)) << error;
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(0xA, &info));
    EXPECT_TRUE(info.proxy);
    EXPECT_EQ(info.className, u"ForeignThing");
    EXPECT_EQ(info.owner, 1u);
    const json saved = db::SaveSection();
    EXPECT_EQ(saved["items"][0].dump(), json::parse(kForeign).dump());
    // Proxy flags 0: no erasing, no writing.
    EXPECT_EQ(db::EraseObject(0xA, true), Telv::eNotApplicable);
    EXPECT_EQ(db::TouchObject(0xA), Telv::eNotApplicable);
}

TEST_F(ObjectsSection, AnObjectItsClassCannotReadStaysAProxy) {
    // TestRecorder needs its group 90; proxy flag 1 allows erasing.
    const char* record =
        R"({"class":"TestRecorder","data":[[5,"3"],[330,"0"],[100,"TestRecorder"],[91,2]],
        "proxyFlags":1})";
    const json section = json::parse(std::string(R"({"items":[)") + record + "]}");
    ::testing::internal::CaptureStdout();
    std::string error;
    ASSERT_TRUE(db::LoadSection(section, &error)) << error;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("object 3 of class TestRecorder could not be read through its class (status 51)"),
        std::string::npos)
        << out;
    db::ObjectInfo info;
    ASSERT_TRUE(db::DescribeObject(3, &info));
    EXPECT_TRUE(info.proxy);
    EXPECT_EQ(db::SaveSection()["items"][0], json::parse(record));
    EXPECT_EQ(db::EraseObject(3, true), Telv::eOk);
    EXPECT_TRUE(db::SaveSection()["items"].empty());
}

TEST_F(ObjectsSection, MalformedSectionsAreRefusedNamingTheElement) {
    struct Case {
        const char* section;
        const char* error;
    } cases[] = {
        {R"([])", R"(objects: the section must be an object with "items")"},
        {R"({"items":{}})", "objects.items: must be an array of objects"},
        {R"({"nextHandle":12})",
         "objects.nextHandle: must be a handle (1 to 16 hexadecimal digits)"},
        {R"({"items":[3]})", "objects.items[0]: must be an object"},
        {R"({"items":[{"data":[]}]})", "objects.items[0].class: must be a class name"},
        {R"({"items":[{"class":"X"}]})", "objects.items[0].data: is missing"},
        {R"({"items":[{"class":"X","dxfName":1,"data":[]}]})",
         "objects.items[0].dxfName: must be a string"},
        {R"({"items":[{"class":"X","data":[[5,"1"],[330,"0"],[90,"a"]]}]})",
         "objects.items[0].data[2]: group 90 needs a 32-bit integer"},
        {R"({"items":[{"class":"X","data":[[330,"0"]]}]})",
         "objects.items[0].data: must begin with [5, handle] and [330, owner handle]"},
        {R"({"items":[{"class":"X","data":[[5,"0"],[330,"0"]]}]})",
         "objects.items[0].data: must begin with [5, handle] and [330, owner handle]"},
        {R"({"items":[{"class":"X","data":[[5,"1"],[330,"0"]]},{"class":"Y","data":[[5,"01"],[330,"0"]]}]})",
         "objects.items[1]: handle 1 is used by another object"},
    };
    for (const Case& c : cases) {
        db::Clear();
        TvDbHandle kept = 0;
        ASSERT_EQ(db::AddPoint(u"kept", {0, 0, 0}, &kept), Telv::eOk);
        std::string error;
        EXPECT_FALSE(db::LoadSection(json::parse(c.section), &error)) << c.section;
        EXPECT_EQ(error, c.error) << c.section;
        EXPECT_EQ(db::Handles(), std::vector<TvDbHandle>{kept}) << c.section;
    }
}
