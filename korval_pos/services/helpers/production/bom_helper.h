#pragma once
// Bills of materials (tables boms and bom_items), called production lines on the
// screens. They stay on this device: nothing here is queued for the cloud.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/bom.h"
#include "korval_shared/models/item.h"

#include <optional>
#include <vector>

namespace korval {

struct User;

// A production item with its current bill (lines loaded), or none when it has none.
struct ProductionLine {
    Item item;
    std::optional<BOM> bom;
};

class BomHelper : public DataAccessHelper {
public:
    BomHelper(SqliteDatabase& database, DatabaseListener* listener);

    // The item's active bill of the highest revision, ties to the newest lastModified,
    // then the larger id; with its lines in storage order. A date that does not parse
    // reads as absent.
    std::optional<BOM> findCurrentBomForItem(const QString& itemId) const;
    std::optional<BOM> findBom(const QString& id) const;

    // Writes need "inventoryManage" (else MissingRole, nothing written). A revision
    // below 1 (BomRevisionInvalid) and the materials' faults (refusedMaterials) are
    // refused with nothing written.
    //
    // Stores a new bill and its lines in one transaction; gives it back as re-read.
    // BomAlreadyExists while the item has an active bill.
    Outcome<BOM> createBom(const User& actor, const BOM& bom);
    // Rewrites the stored bill and replaces all its lines in one transaction; gives it
    // back as re-read. RecordMissing for an id that is not stored (no line is touched).
    Outcome<BOM> updateBom(const User& actor, const BOM& bom);

    // Every production item (its units loaded), by name, with its current bill; a
    // fixed number of queries however many items and lines.
    std::vector<ProductionLine> findProductionLines() const;

private:
    // Each material names a stored item other than the product, and its unit (when
    // given) is one of that item's: BomMaterialIsProduct, BomMaterialMissing (the id),
    // BomUnitNotOfMaterial (the unit's id, the material's name), one per line at fault.
    std::optional<Refusals> refusedMaterials(const BOM& bom) const;
    // Each line under `bomId`, stamped now, in order; on the caller's transaction.
    void insertLines(const QString& bomId, const std::vector<BOMItem>& lines);
};

}  // namespace korval
