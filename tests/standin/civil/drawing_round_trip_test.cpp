// Round trips of whole drawings: every number that opens is saved as it was
// read, the saved drawing opens again and saves byte for byte the same, and
// a value that could not be saved so is refused (on open, or on save with
// the old file left as it was).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "fixture.h"
#include "standin/drawing_file.h"
#include "tests/standin/drawing_pair.h"

namespace {

using namespace civiltest;
using nlohmann::json;
using standintest::Slurp;

constexpr double kMax = std::numeric_limits<double>::max();

class RoundTrip : public standintest::DrawingPairTest {
protected:
    RoundTrip() : DrawingPairTest("round_trip") {}
};

// Every number below `read` is found with the same value at the same place
// of `saved`; the first place where not, or empty.
std::string FirstNumberNotKept(const json& read, const json& saved, const std::string& where) {
    if (read.is_number()) {
        if (!saved.is_number()) return where + " (gone)";
        return read.get<double>() == saved.get<double>() ? std::string() : where;
    }
    if (read.is_array()) {
        if (!saved.is_array() || saved.size() != read.size())
            return where + " (not the same array)";
        for (std::size_t i = 0; i < read.size(); ++i)
            if (std::string e =
                    FirstNumberNotKept(read[i], saved[i], where + "[" + std::to_string(i) + "]");
                !e.empty())
                return e;
    }
    if (read.is_object()) {
        for (auto it = read.begin(); it != read.end(); ++it) {
            const std::string inner = where + "." + it.key();
            if (!saved.is_object() || !saved.contains(it.key())) {
                if (!it->is_string() && !it->is_null()) return inner + " (gone)";
                continue;  // a text the section does not write back (a part id in part data)
            }
            if (std::string e = FirstNumberNotKept(it.value(), saved[it.key()], inner); !e.empty())
                return e;
        }
    }
    return std::string();
}

json Site() { return json::parse(Slurp(std::string(EXAMPLES_DIR) + "/drawings/site.json")); }

TEST_F(RoundTrip, WhatOpensIsSavedAsReadAndSavedAgainByteForByte) {
    struct Case {
        const char* desc;
        json drawing;
    } cases[] = {
        {"the example drawing", Site()},
        {"a UCS of axes as a person types them",
         [] {
             json j = Site();
             j["view"]["ucs"] = {
                 {"origin", {1, 2, 3}}, {"xAxis", {1, 0, -1}}, {"yAxis", {0, 1, 0}}};
             return j;
         }()},
        {"a UCS as telvane saved it",
         [] {
             json j = Site();
             const double h = 0.7071067811865475;
             j["view"]["ucs"] = {
                 {"origin", {0, 0, 0}}, {"xAxis", {h, 0, -h}}, {"yAxis", {0, 1, 0}}};
             return j;
         }()},
        {"numbers at the ends of the doubles",
         [] {
             json j = Site();
             json& s = j["civil"]["networks"][0]["structures"][0];
             s["location"] = {0.1, 1.0 / 3, 1e300};
             s["rotation"] = 5e-324;
             s["bottom"] = -kMax;
             j["civil"]["networks"][0]["pipes"][0]["start"] = {-0.0, 2.5e-308, 99.99999999999999};
             j["view"]["model"]["height"] = 1e308;
             j["view"]["model"]["width"] = kMax;
             j["view"]["model"]["direction"] = {1e308, -1e308, 1e-300};
             j["view"]["ucs"]["yAxis"] = {0, 1e308, 0};
             return j;
         }()},
        {"a section of another subsystem",
         [] {
             json j = Site();
             j["future"] = {{"n", {1e308, -0.0, 123456789012345678, 0.30000000000000004}}};
             return j;
         }()},
    };
    for (const Case& c : cases) {
        std::ofstream(a_, std::ios::binary) << c.drawing.dump(1);
        std::string error;
        ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << c.desc << ": " << error;
        ASSERT_TRUE(standin::SaveDrawing(b_, &error)) << c.desc << ": " << error;
        const std::string saved = Slurp(b_);
        EXPECT_EQ(FirstNumberNotKept(c.drawing, json::parse(saved), ""), "") << c.desc;
        ASSERT_TRUE(standin::OpenDrawing(b_, &error)) << c.desc << ": " << error;
        ASSERT_TRUE(standin::SaveDrawing(a_, &error)) << c.desc << ": " << error;
        EXPECT_EQ(Slurp(a_), saved) << c.desc;
    }
}

TEST_F(RoundTrip, ADefaultLevelThatOverflowsIsRefusedOnOpen) {
    // No bottom given: 1 m less the part's least depth below the top, which
    // is minus infinity here.
    json j = Site();
    json& size = j["civil"]["partsLists"][0]["families"];
    std::string partsList, partId, sizeName;
    for (json& family : size) {
        if (family["domain"] != "structure") continue;
        family["sizes"][0]["data"]["MinDepth"] = 1e308;
        family["sizes"][0]["data"].erase("MaxDepth");
        partsList = j["civil"]["partsLists"][0]["name"];
        partId = family["partId"];
        sizeName = family["sizes"][0]["name"];
        break;
    }
    ASSERT_FALSE(partId.empty());
    json& s = j["civil"]["networks"][0]["structures"][0];
    s["partsList"] = partsList;
    s["partId"] = partId;
    s["size"] = sizeName;
    s["location"] = {0, 0, -kMax};
    s.erase("bottom");
    std::ofstream(a_, std::ios::binary) << j.dump(1);
    BuildSmallDrawing();
    const std::string before = standin::DrawingText();
    std::string error;
    EXPECT_FALSE(standin::OpenDrawing(a_, &error));
    EXPECT_NE(error.find("section \"civil\": networks[0].structures[0].bottom: the value made from "
                         "the file is not "
                         "a finite number and could not be saved"),
              std::string::npos)
        << error;
    EXPECT_EQ(standin::DrawingText(), before);
}

TEST_F(RoundTrip, AValueThatBecameInfiniteIsNotSavedAndTheOldFileStays) {
    SmallDrawing d = BuildSmallDrawing();
    // A depth of 2e308 overflows; moving the structure makes its bottom -inf.
    Structure* s = d.net->addStructure(d.chamber->sizes()[0], {0, 0, 1e308}, 0, u"Deep");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->fitLevels(u"Box", 1e308, -1e308), kHostOk);
    std::ofstream(a_, std::ios::binary) << "old";
    ASSERT_EQ(s->setLocation({0, 0, 0}), kHostOk);
    std::string error;
    EXPECT_FALSE(standin::SaveDrawing(a_, &error));
    EXPECT_NE(
        error.find("section \"civil\": networks[0].structures[0].bottom: not a finite number"),
        std::string::npos)
        << error;
    EXPECT_EQ(Slurp(a_), "old");
}

}  // namespace

// The civil section, which writes its text itself, writes what the JSON
// writer writes for the same values: names with quotes, backslashes,
// control characters and letters beyond ASCII, numbers of every form,
// empty networks, pipes with and without connections and reset options.
TEST_F(RoundTrip, TheCivilSectionsOwnTextIsTheJsonWritersText) {
    SmallDrawing d = BuildSmallDrawing();
    PartSize* pipe = d.circular->sizes()[0];
    PartSize* manhole = d.manhole->sizes()[0];
    const double numbers[] = {0.0,
                              -0.0,
                              0.1,
                              1e-5,
                              12.5,
                              -3.75e-7,
                              123456789.123,
                              1e15,
                              1.5e16,
                              2e21,
                              -4.9406564584124654e-320,
                              1e300,
                              7.0,
                              100.0,
                              0.30000000000000004};
    const std::u16string names[] = {u"Plain",           u"With \"quotes\"", u"Back\\slash",
                                    u"Tab\there",       u"Line\nbreak",     u"\u00C9t\u00E9 \u00DF",
                                    u"\U0001F6B0 pipe", u"\x01\x1F\x7F"};
    int i = 0;
    for (const std::u16string& name : names) {
        const double a = numbers[i % std::size(numbers)];
        const double b = numbers[(i + 3) % std::size(numbers)];
        Structure* s =
            d.net->addStructure(manhole, {a, b, 20.0}, numbers[(i + 5) % std::size(numbers)], name);
        ASSERT_NE(s, nullptr);
        Pipe* p = d.net->addPipe(pipe, {a, b, 19.0}, {a + 1, b, 18.5}, u"P " + name);
        ASSERT_NE(p, nullptr);
        if (i % 2 == 0) p->connect(0, s);
        if (i % 3 == 0) p->setResetOption(-i);
        if (i % 4 == 1) p->setStyle(nullptr);
        ++i;
    }
    d.doc->addNetwork(u"Empty");
    d.doc->addNetwork(u"\u00C9mpty \"2\"");
    const std::string text = standin::DrawingText();
    EXPECT_EQ(json::parse(text).dump(2, ' ', false, json::error_handler_t::replace) + "\n", text);
    std::string error;
    ASSERT_TRUE(standin::SaveDrawing(a_, &error)) << error;
    EXPECT_EQ(Slurp(a_), text);
    ASSERT_TRUE(standin::OpenDrawing(a_, &error)) << error;
    EXPECT_EQ(standin::DrawingText(), text);
}
