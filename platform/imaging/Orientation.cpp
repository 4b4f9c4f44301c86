#include "Orientation.h"

namespace {

// By tag value 1 to 8: quarter turns clockwise and whether a mirror comes
// first. Tag 5 (transpose) is a mirror and three quarters, 7 (transverse)
// a mirror and one.
struct TTagForm {
    int Quarters;
    bool Mirror;
};
constexpr TTagForm kTagForms[8] = {{0, false}, {0, true}, {2, false}, {2, true},
                                   {3, true},  {1, false}, {1, true}, {3, false}};

} // namespace

TOrientation TOrientation::FromTag(int64_t tag)
{
    if (tag < 1 || tag > 8)
        return TOrientation();
    const TTagForm& f = kTagForms[tag - 1];
    return TOrientation(f.Quarters, f.Mirror);
}

TOrientation TOrientation::QuarterTurn(bool clockwise) { return TOrientation(clockwise ? 1 : 3, false); }

int TOrientation::Tag() const
{
    for (int tag = 1; tag <= 8; ++tag) {
        const TTagForm& f = kTagForms[tag - 1];
        if (f.Quarters == quarters_ && f.Mirror == mirror_)
            return tag;
    }
    return 1;
}

TOrientation TOrientation::Then(TOrientation next) const
{
    // A mirror turns the other way round the turns before it: M R^q = R^-q M.
    const int quarters = next.mirror_ ? next.quarters_ - quarters_ : next.quarters_ + quarters_;
    return TOrientation(((quarters % 4) + 4) % 4, mirror_ != next.mirror_);
}
