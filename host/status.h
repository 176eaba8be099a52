#pragma once
// Status codes of host calls. 0 is success everywhere; out-arguments stay
// untouched when a call fails.
#include <cstdint>

using HostStatus = std::int32_t;

constexpr HostStatus kHostOk = 0;
constexpr HostStatus kHostFail = static_cast<HostStatus>(0x80004005u);  // unspecified failure
constexpr HostStatus kHostNoInterface =
    static_cast<HostStatus>(0x80004002u);  // interface not offered
constexpr HostStatus kHostInvalidArg = static_cast<HostStatus>(0x80070057u);  // bad argument
constexpr HostStatus kHostNotFound =
    static_cast<HostStatus>(0x80040154u);  // class/ProgID not registered
constexpr HostStatus kHostUnavailable = static_cast<HostStatus>(0x800401E3u);  // object not running

inline bool HostSucceeded(HostStatus s) { return s >= 0; }

// Drawing-database and editor status (0 = success).
namespace Telv {
enum ErrorStatus : std::int32_t {
    eOk = 0,
    eNotOpenForRead = 3,
    eNotOpenForWrite = 4,
    eEndOfObject = 10,
    eEndOfFile = 11,
    eInvalidInput = 12,
    eWasErased = 20,
    eNotApplicable = 40,
    eInvalidView = 45,
    eUnexpectedDxfGroup = 51,  // a DXF item that the reader did not expect
    eMakeMeProxy = 60,
    eFilerError = 70,
    eGeneralFailure = 99,
};
}  // namespace Telv
