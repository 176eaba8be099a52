// The exchange network model: owned arrays with checked access, exact
// structure lookup, generated names and section heights.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/exchange_model.h"

namespace {

// Moves the new structure into the array, which owns it from then on, and hands back the raw
// pointer from Add, so a test can later compare identity and not just names.
QlStruct* AddStruct(QlStructArray& structs, const std::u16string& name) {
    auto s = std::make_unique<QlStruct>();
    s->name = name;
    return structs.Add(std::move(s));
}

TEST(ExchangeModel, DefaultsAreZero) {
    QlPipe pipe;
    EXPECT_EQ(pipe.shapeCode, 0);
    EXPECT_TRUE(pipe.name.empty());
    EXPECT_EQ(pipe.diameter + pipe.height + pipe.dsInvert + pipe.usInvert, 0);
    EXPECT_EQ(pipe.usStruct, nullptr);
    EXPECT_EQ(pipe.dsStruct, nullptr);
    QlStruct s;
    EXPECT_EQ(s.diameter + s.width + s.easting + s.northing + s.coverLevel + s.invertLevel, 0);
    ExchangeModel model;
    EXPECT_TRUE(model.networkName.empty() && model.pipePrefix.empty());
    EXPECT_EQ(model.pipes.GetCount() + model.structs.GetCount(), 0);
}

// The valid range is 0 to GetCount() - 1, so with two pipes -1 and 2 both give null. GetAt(0)
// still equals first after the second Add, so growing the array leaves the pipe objects where they
// are.
TEST(ExchangeModel, IndexAccessOutsideTheArrayGivesNull) {
    QlPipeArray pipes;
    EXPECT_EQ(pipes.GetAt(0), nullptr);
    QlPipe* first = pipes.Add(std::make_unique<QlPipe>());
    QlPipe* second = pipes.Add(std::make_unique<QlPipe>());
    EXPECT_EQ(pipes.GetCount(), 2);
    EXPECT_EQ(pipes.GetAt(0), first);
    EXPECT_EQ(pipes.GetAt(1), second);
    EXPECT_EQ(pipes.GetAt(-1), nullptr);
    EXPECT_EQ(pipes.GetAt(2), nullptr);
    pipes.RemoveAll();
    EXPECT_EQ(pipes.GetCount(), 0);
    EXPECT_EQ(pipes.GetAt(0), nullptr);
}

TEST(ExchangeModel, FindStructIsExactAndFirstWins) {
    QlStructArray structs;
    QlStruct* upper = AddStruct(structs, u"MH1");
    QlStruct* lower = AddStruct(structs, u"mh1");
    QlStruct* empty = AddStruct(structs, u"");
    AddStruct(structs, u"MH1");  // a later duplicate is never found
    EXPECT_EQ(structs.FindStruct(u"MH1"), upper);
    EXPECT_EQ(structs.FindStruct(u"mh1"), lower);
    EXPECT_EQ(structs.FindStruct(u""), empty);
    EXPECT_EQ(structs.FindStruct(u"MH1 "), nullptr);
    EXPECT_EQ(structs.FindStruct(u"Mh1"), nullptr);
    // RemoveAll destroys the owned structures, so upper, lower and empty dangle from here on and
    // the lookup is compared with null alone.
    structs.RemoveAll();
    EXPECT_EQ(structs.FindStruct(u"MH1"), nullptr);
}

TEST(ExchangeModel, UnusedNameTakesTheFirstFreeNumber) {
    QlStructArray structs;
    EXPECT_EQ(structs.UnusedName(u"NoName_"), u"NoName_1");
    // Asking for a name reserves nothing. The number moves on when a structure with that name is
    // in the array, so a caller has to add one structure before it asks for the next name.
    EXPECT_EQ(structs.UnusedName(u"NoName_"), u"NoName_1");  // not taken yet
    AddStruct(structs, u"NoName_1");
    AddStruct(structs, u"NoName_3");
    // The search fills gaps: with 1 and 3 taken it gives 2, and once 2 is taken too it gives 4.
    EXPECT_EQ(structs.UnusedName(u"NoName_"), u"NoName_2");
    AddStruct(structs, u"NoName_2");
    EXPECT_EQ(structs.UnusedName(u"NoName_"), u"NoName_4");
    EXPECT_EQ(structs.UnusedName(u"%s%d"), u"%s%d1");  // a prefix is text, not a format
    structs.RemoveAll();
    EXPECT_EQ(structs.UnusedName(u"NoName_"), u"NoName_1");
}

TEST(ExchangeModel, ShapeHeights) {
    // Codes 10 to 16 have a height. 9 and 17 sit just outside that range and give 0, as does the
    // negative code.
    struct {
        int code;
        double height;
    } cases[] = {{0, 0},     {9, 0},     {10, 600},  {11, 800}, {12, 1000}, {13, 1200},
                 {14, 1500}, {15, 1800}, {16, 2000}, {17, 0},   {-10, 0}};
    for (const auto& c : cases) EXPECT_EQ(ShapeHeight(c.code), c.height) << c.code;
}

}  // namespace
