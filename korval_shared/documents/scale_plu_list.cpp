// The PLU list of the scale units, and the desktop viewer it opens in.
#include "korval_shared/utils/scale_export.h"

namespace korval {

ScaleExport::Written ScaleExport::exportToPdf(const std::vector<ScaleUnitRecord>&, const QByteArray&) { return {}; }

bool ScaleExport::openInViewer(const QString&) { return false; }

void ScaleExport::setViewer(Viewer) {}

}  // namespace korval
