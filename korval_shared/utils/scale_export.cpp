#include "korval_shared/utils/scale_export.h"

namespace korval {

std::optional<int> ScaleExport::pluNumber(const QString&) { return std::nullopt; }

QString ScaleExport::pluCodeText(int pluNumber) { return QString::number(pluNumber); }

ScaleExport::Selection ScaleExport::exportable(const std::vector<ScaleUnitRecord>&) { return {}; }

QByteArray ScaleExport::buildTMSBytes(const std::vector<ScaleUnitRecord>&, const QString&) { return {}; }

QByteArray ScaleExport::buildPrimaryTXPBytes(const std::vector<ScaleUnitRecord>&) { return {}; }

std::vector<ScaleExport::NamedFile> ScaleExport::buildTXPSet(const std::vector<ScaleUnitRecord>&, const QDateTime&)
{
    return {};
}

ScaleExport::Written ScaleExport::exportTMS(const std::vector<ScaleUnitRecord>&, const QString&, const QString&)
{
    return {};
}

ScaleExport::Written ScaleExport::exportTXP(const std::vector<ScaleUnitRecord>&, const QString&) { return {}; }

QString ScaleExport::tmsPrice(double) { return {}; }

QString ScaleExport::txpPrice(double) { return {}; }

std::optional<QString> ScaleExport::buildScaleBarcode(const QString&) { return std::nullopt; }

std::optional<QString> ScaleExport::buildScaleLabel(const QString&, int) { return std::nullopt; }

}  // namespace korval
