/*
 * Pins the JSON form of ExportMetadata and the outcomes built by ImportResult's two factories. The
 * metadata tests start from one sample record, write it with toMap and read it back with fromMap,
 * then spoil one key at a time and expect ConversionError. The result test builds one success and
 * one failure and inspects their fields. No state passes from one test to the next.
 */
#include "record_test_support.h"

#include "korval_shared/models/export_metadata.h"
#include "korval_shared/models/import_result.h"
#include "korval_shared/utils/value_readers.h"

namespace korval {
namespace {

using test::keysOf;

// The four counts differ from one another, so a reader that mixed up two of them would fail the
// round trip.
ExportMetadata sampleMetadata()
{
    return ExportMetadata{.version = QStringLiteral("1.0"), .exportedAt = test::localStamp(),
                          .deviceUuid = QStringLiteral("dev-123"), .shopName = QStringLiteral("متجر كورفال"),
                          .categoriesCount = 4, .itemsCount = 120, .itemUnitsCount = 133, .unitsCount = 6};
}

TEST(ExportMetadataRecord, RoundTripKeepsEveryValueInKeyOrder)
{
    const Json map = sampleMetadata().toMap();
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"version", "exportedAt", "deviceUuid", "shopName",
                                                     "categoriesCount", "itemsCount", "itemUnitsCount", "unitsCount"}));
    // A local time keeps its six fractional digits and carries no zone suffix.
    EXPECT_EQ(map["exportedAt"], "2024-03-05T09:07:03.120456");
    EXPECT_TRUE(map["itemsCount"].is_number_integer());
    EXPECT_SAME_JSON(ExportMetadata::fromMap(map).toMap(), map);
}

TEST(ExportMetadataRecord, EveryKeyIsRequiredWithItsKind)
{
    const Json good = sampleMetadata().toMap();
    // Both an absent key and a null one must throw, so no field falls back to a silent default.
    // The edits go to copies, which keeps the iteration over good valid.
    for (const auto& [key, value] : good.items()) {
        SCOPED_TRACE(key);
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(ExportMetadata::fromMap(missing), ConversionError);
        Json null = good;
        null[key] = nullptr;
        EXPECT_THROW(ExportMetadata::fromMap(null), ConversionError);
    }
    struct Case {
        const char* key;
        Json value;
    };
    // Values are not converted between JSON kinds: 6.0 is refused for a count although it is
    // whole, and "120" although it would parse.
    const std::vector<Case> mistyped{{"version", 1.0},           {"deviceUuid", 5},
                                     {"shopName", false},        {"exportedAt", "yesterday"},
                                     {"exportedAt", 1700000000}, {"itemsCount", "120"},
                                     {"unitsCount", 6.0},        {"categoriesCount", true}};
    for (const auto& c : mistyped) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        Json bad = good;
        bad[c.key] = c.value;
        EXPECT_THROW(ExportMetadata::fromMap(bad), ConversionError);
    }
}

TEST(ImportResultRecord, FactoriesFillTheOutcome)
{
    const ImportResult ok = ImportResult::success({.categoriesImported = 1, .itemsImported = 2, .itemUnitsImported = 3,
                                                   .unitsImported = 4, .duplicatesSkipped = 5,
                                                   .errors = {QStringLiteral("item x: bad")}});
    EXPECT_TRUE(ok.succeeded);
    EXPECT_EQ(ok.categoriesImported, 1);
    EXPECT_EQ(ok.itemsImported, 2);
    EXPECT_EQ(ok.itemUnitsImported, 3);
    EXPECT_EQ(ok.unitsImported, 4);
    EXPECT_EQ(ok.duplicatesSkipped, 5);
    // An entry in errors does not turn a success into a failure; errorMessage stays unset.
    EXPECT_EQ(ok.errors, QStringList{QStringLiteral("item x: bad")});
    EXPECT_FALSE(ok.errorMessage.has_value());

    const ImportResult failed = ImportResult::failure(QStringLiteral("bad checksum"));
    EXPECT_FALSE(failed.succeeded);
    // One sum stands for five checks, which works as long as no counter is negative.
    EXPECT_EQ(failed.categoriesImported + failed.itemsImported + failed.itemUnitsImported + failed.unitsImported +
                  failed.duplicatesSkipped,
              0);
    EXPECT_TRUE(failed.errors.isEmpty());
    EXPECT_EQ(failed.errorMessage, QStringLiteral("bad checksum"));
}

}  // namespace
}  // namespace korval
