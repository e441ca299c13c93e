#pragma once

#include <QList>

#include <algorithm>
#include <cmath>

namespace framelark::bench {

// The value below which a share `p` of `values` lies (nearest rank: 0.5 is
// the median, the lower middle of an even count), 0 when there are none.
inline double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min(values.size() - 1, qsizetype(std::ceil(p * double(values.size())) - 1));
    return values[std::max<qsizetype>(0, index)];
}

} // namespace framelark::bench
