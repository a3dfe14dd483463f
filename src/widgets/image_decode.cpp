#include "image_decode.h"

#include <algorithm>
#include <cmath>

qreal ImageDecode::scale(qreal devicePixelRatio)
{
    // An unknown ratio (no screen yet) reads as 1.
    if (!(devicePixelRatio > 1))
        return 1;
    return std::ceil(devicePixelRatio * 2) / 2;
}
