#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The Unicode normal forms C and D, exactly as QString::normalized gives
// them, in time linear in the text. QString::normalized (like the standard
// algorithm) puts each run of combining marks in canonical order by
// insertion, which takes quadratic time on a long run whose combining classes
// alternate: 40,000 such marks took 25 s, so one hostile card or BibTeX value
// would stall a load. Long runs are decomposed and sorted here first (a
// stable sort by combining class gives the canonical order), so Qt only
// confirms the order.
QString composedNormalForm(QStringView text);
QString decomposedNormalForm(QStringView text);

} // namespace sarvinel
