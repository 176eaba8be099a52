// Records that an import would merge into an earlier record: structures at
// one position, pipes joining the same positions or carrying the same
// number, and structures named again with other values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/exchange_model.h"
#include "exchange/record_clashes.h"

namespace {

using Clashes = std::vector<QlClash>;
using K = QlClashKind;

class ClashModel {
public:
    QlStruct* Struct(const char16_t* name, double x, double y, int line,
                     bool positionGiven = true) {
        auto s = std::make_unique<QlStruct>();
        s->name = name;
        s->easting = x;
        s->northing = y;
        s->given.easting = s->given.northing = positionGiven;
        s->line = line;
        return model.structs.Add(std::move(s));
    }
    QlPipe* Pipe(const char16_t* name, QlStruct* us, QlStruct* ds, int line) {
        auto p = std::make_unique<QlPipe>();
        p->name = name;
        p->usStruct = us;
        p->dsStruct = ds;
        p->line = line;
        return model.pipes.Add(std::move(p));
    }

    ExchangeModel model;
};

TEST(RecordClashes, StructuresCloserThanTheToleranceInBothCoordinatesStandAtOnePosition) {
    ClashModel m;
    m.Struct(u"A", 0, 0, 1);
    m.Struct(u"B", 0.0099, -0.0099, 2);  // at A
    m.Struct(u"C", 0.01, 0, 3);          // not at A, but at B
    m.Struct(u"D", 0, 0, 4, false);      // its position was not given
    m.Struct(u"E", 0.105, 7, 5);         // E and F lie in neighbouring cells
    m.Struct(u"F", 0.0951, 7, 6);
    m.Struct(u"G", 0.11, 7.0101, 7);   // too far north of E
    m.Struct(u"H", -1e300, 1e300, 8);  // far out, alone
    m.Struct(u"I", -1e300, 1e300, 9);
    EXPECT_EQ(FindClashes(m.model), (Clashes{{K::StructurePosition, u"B", 2, u"A", 1},
                                             {K::StructurePosition, u"C", 3, u"B", 2},
                                             {K::StructurePosition, u"F", 6, u"E", 5},
                                             {K::StructurePosition, u"I", 9, u"H", 8}}));
}

TEST(RecordClashes, StructuresAtOnePositionMergeIntoTheFirst) {
    ClashModel m;
    m.Struct(u"A", 5, 5, 10);
    m.Struct(u"B", 5.005, 5, 20);
    m.Struct(u"C", 4.995, 5, 30);  // near A and near B: the first is A
    EXPECT_EQ(FindClashes(m.model), (Clashes{{K::StructurePosition, u"B", 20, u"A", 10},
                                             {K::StructurePosition, u"C", 30, u"A", 10}}));
}

TEST(RecordClashes, PipesJoiningThePositionsOfAnEarlierPipeOrCarryingItsNumber) {
    ClashModel m;
    QlStruct* a = m.Struct(u"A", 0, 0, 1);
    QlStruct* b = m.Struct(u"B", 10, 0, 2);
    QlStruct* c = m.Struct(u"C", 20, 0, 3);
    QlStruct* a2 = m.Struct(u"A2", 0.001, 0, 4);  // at A
    m.Pipe(u"1", a, b, 10);
    m.Pipe(u"2", b, a, 20);   // the same positions the other way round
    m.Pipe(u"3", a2, b, 30);  // A2 stands at A: again the same positions
    m.Pipe(u"1", b, c, 40);   // the number of the pipe at line 10
    m.Pipe(u"4", a, a2, 50);  // starts and ends at one position: joins nothing
    m.Pipe(u"5", a, a2, 60);
    m.Pipe(u"1", c, nullptr, 70);  // not placed: no structure at its end
    EXPECT_EQ(FindClashes(m.model), (Clashes{{K::StructurePosition, u"A2", 4, u"A", 1},
                                             {K::PipeEnds, u"2", 20, u"1", 10},
                                             {K::PipeEnds, u"3", 30, u"1", 10},
                                             {K::PipeNumber, u"1", 40, u"1", 10}}));
}

TEST(RecordClashes, APipeJoiningTheSamePositionsIsNotAlsoCountedForItsNumber) {
    ClashModel m;
    QlStruct* a = m.Struct(u"A", 0, 0, 1);
    QlStruct* b = m.Struct(u"B", 10, 0, 2);
    m.Pipe(u"1", a, b, 10);
    m.Pipe(u"1", a, b, 20);
    EXPECT_EQ(FindClashes(m.model), (Clashes{{K::PipeEnds, u"1", 20, u"1", 10}}));
}

TEST(RecordClashes, RepeatedStructuresJoinInFileOrderWhileTheyAreInTheModel) {
    ClashModel m;
    QlStruct* a = m.Struct(u"A", 0, 0, 5);
    m.Struct(u"B", 0, 0.001, 15);
    m.Pipe(u"1", a, a, 3);
    m.model.repeatedStructs = {{K::StructureValues, u"A", 25, u"A", 5},
                               {K::StructureValues, u"Gone", 9, u"Gone", 2},
                               {K::StructureValues, u"A", 12, u"A", 5}};
    EXPECT_EQ(FindClashes(m.model), (Clashes{{K::StructureValues, u"A", 12, u"A", 5},
                                             {K::StructurePosition, u"B", 15, u"A", 5},
                                             {K::StructureValues, u"A", 25, u"A", 5}}));
}

TEST(RecordClashes, AModelWithoutClashesHasNone) {
    ClashModel m;
    QlStruct* a = m.Struct(u"A", 0, 0, 1);
    QlStruct* b = m.Struct(u"B", 0.01, 0, 2);
    QlStruct* c = m.Struct(u"C", 0.01, 0.01, 3);
    m.Pipe(u"1", a, b, 4);
    m.Pipe(u"2", b, c, 5);
    m.Pipe(u"3", a, c, 6);
    EXPECT_TRUE(FindClashes(m.model).empty());
}

}  // namespace
