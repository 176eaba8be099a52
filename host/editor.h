#pragma once
// Editor services: command line, status-bar progress meter, system
// variables, coordinate transforms and the current view.
#include <cstdint>
#include <string>
#include <vector>

#include "geometry.h"
#include "status.h"

// Result-buffer types.
constexpr std::int16_t kRtNone = 5000;
constexpr std::int16_t kRtReal = 5001;
constexpr std::int16_t kRtPoint = 5002;  // 2D point (z ignored)
constexpr std::int16_t kRtShort = 5003;
constexpr std::int16_t kRtString = 5005;
constexpr std::int16_t kRt3dPoint = 5009;
constexpr std::int16_t kRtLong = 5010;

// Results of editor functions.
constexpr int kRtNorm = 5100;
constexpr int kRtError = -5001;
constexpr int kRtCan = -5002;  // the user cancelled a prompt

// A typed value. Exactly the field named by restype is meaningful.
struct resbuf {
    std::int16_t restype = kRtNone;
    struct {
        double rreal = 0;
        double rpoint[3] = {0, 0, 0};
        std::int16_t rint = 0;
        std::int32_t rlong = 0;
        std::u16string rstring;
    } resval;
};

// Coordinate-system codes for tvedTrans (restype kRtShort).
constexpr std::int16_t kCsWorld = 0;
constexpr std::int16_t kCsUser = 1;
constexpr std::int16_t kCsDisplay = 2;

// Prints text on the command line as it stands (it is not a format).
int tvutPrintf(const char16_t* text);

// Asks for a text on the command line. With allowSpaces 0 the answer ends
// at its first blank. kRtNorm with the answer in result, kRtCan when the
// user cancels; result stays untouched then.
int tvedGetString(int allowSpaces, const char16_t* prompt, std::u16string* result);
// Asks for one of the keywords (a keyword may hold blanks). The answer is
// matched without regard to case, in full or by a prefix that only one
// keyword has; result becomes that keyword as listed. kRtNorm, kRtCan when
// cancelled, kRtError when the answer names no keyword (the host asks
// again first when a person answers).
int tvedGetKeyword(const char16_t* prompt, const std::vector<std::u16string>& keywords,
                   std::u16string* result);

void tvedSetStatusBarProgressMeter(const char16_t* label, int minPos, int maxPos);
void tvedSetStatusBarProgressMeterPos(int pos);
void tvedRestoreStatusBar();

// Code of the interpreter function being invoked; -1 when none.
int tvedGetFunCode();

// The system variable in which a command tells that it finished without
// doing all of its work: a short integer, 0 when a command starts; the
// command sets its own nonzero code. Scripts and the host read it after the
// command.
inline constexpr char16_t kCommandResultVariable[] = u"CMDRESULT";

// Reads a system variable; kRtNorm on success.
int tvedGetVar(const char16_t* name, resbuf* result);
// Sets a system variable (for the host's own commands); kRtNorm on success.
int tvedSetVar(const char16_t* name, const resbuf* value);

// Transforms pt from one coordinate system to another; disp nonzero treats
// pt as a displacement. kRtNorm on success.
int tvedTrans(const double pt[3], const resbuf* from, const resbuf* to, int disp, double result[3]);

// A view description.
class TvDbViewTableRecord {
public:
    TvDbViewTableRecord() = default;
    TvDbViewTableRecord(const TvDbViewTableRecord&) = default;
    TvDbViewTableRecord& operator=(const TvDbViewTableRecord&) = default;
    virtual ~TvDbViewTableRecord() = default;

    void setCenterPoint(const TvGePoint2d& p) { center_ = p; }
    void setHeight(double v) { height_ = v; }
    void setWidth(double v) { width_ = v; }
    void setViewDirection(const TvGeVector3d& v) { viewDirection_ = v; }
    void setTarget(const TvGePoint3d& p) { target_ = p; }
    void setLensLength(double v) { lensLength_ = v; }
    void setViewTwist(double v) { viewTwist_ = v; }
    void setPerspectiveEnabled(bool v) { perspective_ = v; }
    void setFrontClipEnabled(bool v) { frontClip_ = v; }
    void setBackClipEnabled(bool v) { backClip_ = v; }
    void setFrontClipAtEye(bool v) { frontClipAtEye_ = v; }
    void setIsPaperspaceView(bool v) { paperspace_ = v; }
    void setFrontClipDistance(double v) { frontClipDistance_ = v; }
    void setBackClipDistance(double v) { backClipDistance_ = v; }

    TvGePoint2d centerPoint() const { return center_; }
    double height() const { return height_; }
    double width() const { return width_; }
    TvGeVector3d viewDirection() const { return viewDirection_; }
    TvGePoint3d target() const { return target_; }
    double lensLength() const { return lensLength_; }
    double viewTwist() const { return viewTwist_; }
    bool perspectiveEnabled() const { return perspective_; }
    bool frontClipEnabled() const { return frontClip_; }
    bool backClipEnabled() const { return backClip_; }
    bool frontClipAtEye() const { return frontClipAtEye_; }
    bool isPaperspaceView() const { return paperspace_; }
    double frontClipDistance() const { return frontClipDistance_; }
    double backClipDistance() const { return backClipDistance_; }

private:
    TvGePoint2d center_{};
    double height_ = 1.0;
    double width_ = 1.0;
    TvGeVector3d viewDirection_{0, 0, 1};
    TvGePoint3d target_{};
    double lensLength_ = 50.0;
    double viewTwist_ = 0.0;
    bool perspective_ = false;
    bool frontClip_ = false;
    bool backClip_ = false;
    bool frontClipAtEye_ = true;
    bool paperspace_ = false;
    double frontClipDistance_ = 0.0;
    double backClipDistance_ = 0.0;
};

// Makes the view current in the viewport (null: the current one).
Telv::ErrorStatus tvedSetCurrentView(const TvDbViewTableRecord* view, void* viewport);
