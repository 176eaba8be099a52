#pragma once
// The stand-in drawing that placement tests place into: the registry names
// the sized catalog files, the catalogs are built from them, and the drawing
// holds an empty parts list "Standard" and a network "Net".
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "exchange/exchange_model.h"
#include "parts/civil_session.h"
#include "parts/part_catalog.h"
#include "parts/placement.h"
#include "parts/placement_message.h"
#include "standin/civil/civil_document.h"
#include "standin/fault.h"
#include "tests/parts/sized_catalogs_fixture.h"
#include "tests/session/host_setup.h"

namespace placementtest {

// A structure record at (x, y) with invert level 8.
inline QlStruct StructRecord(const std::u16string& name, double x, double y, double diameter,
                             double width, double coverLevel) {
    QlStruct s;
    s.name = name;
    s.diameter = diameter;
    s.width = width;
    s.easting = x;
    s.northing = y;
    s.coverLevel = coverLevel;
    s.invertLevel = 8;
    return s;
}

// The pipe record "P1", 300 mm, from invert 9 at up to 8.5 at down.
inline QlPipe PipeRecord(QlStruct* up, QlStruct* down) {
    QlPipe pipe;
    pipe.name = u"P1";
    pipe.diameter = 300;
    pipe.usInvert = 9.0;
    pipe.dsInvert = 8.5;
    pipe.usStruct = up;
    pipe.dsStruct = down;
    return pipe;
}

class PlacementFixture : public SizedCatalogsTest {
protected:
    void SetUp() override {
        SizedCatalogsTest::SetUp();
        list = doc().addPartsList(u"Standard");
        network = doc().addNetwork(u"Net");
    }

    // A session with the network "Net" and the parts list "Standard" chosen.
    static std::unique_ptr<CivilSession> NetSession() {
        auto session = std::make_unique<CivilSession>();
        EXPECT_TRUE(session->OpenNetwork(u"Net"));
        EXPECT_EQ(session->SelectPartsList(u"Standard"), 1);
        return session;
    }

    // The collections of "Net", where new items go.
    static PlacementTarget NetTarget(CivilSession& session) {
        const std::optional<NetworkContents> net = session.OpenNetwork(u"Net");
        EXPECT_TRUE(net.has_value());
        if (!net) return {};
        return {net->pipes, net->structures};
    }

    static standin::civil::CivilDocument& doc() { return standin::civil::ActiveDocument(); }

    standin::civil::PartsList* list = nullptr;
    standin::civil::Network* network = nullptr;
};

}  // namespace placementtest

// Shows a message as its number and values when an expectation fails.
inline void PrintTo(const ReportedMessage& message, std::ostream* os) {
    *os << "{" << message.number;
    for (const MessageArg& arg : message.args) {
        *os << ", ";
        if (const auto* text = std::get_if<std::u16string>(&arg))
            *os << ::testing::PrintToString(*text);
        else if (const auto* number = std::get_if<double>(&arg)) *os << *number;
        else *os << std::get<long long>(arg) << "LL";
    }
    *os << "}";
}
