// Pictures of the categories, units, services and add-ons lists, each with its form
// open (and, where the form takes one, with a picture cut), in both languages at
// 1366 × 768, for a person to look at.
#include "catalogue_lists_fixture.h"
#include "../screenshot_support.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/screens/catalogue/services_screen.h"
#include "korval_pos/screens/catalogue/units_screen.h"
#include "korval_pos/widgets/catalogue/image_cropper.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/catalogue/service_form.h"
#include "korval_pos/widgets/fields/number_field.h"

#include <QImage>
#include <QPainter>

namespace korval::test {
namespace {

// Opens four catalogue routes twice, once in English and once in Arabic, and saves the window at
// up to four stages: the list, the form with a name typed, the form with a picture cut, and the
// form after a refused save. The shop is seeded once before the loops, and no form here ends in a
// successful save, so both languages show the same rows. The picture comes from a replaced file
// chooser, which TearDown takes out again. Forms are handled through their common card class, so
// one path serves the different screens.
class CatalogueListsScreenshotsTest : public CatalogueListsFixture {
protected:
    void TearDown() override
    {
        // The chooser is set through a static function and would outlive this test, so it is
        // cleared here for the tests that run later in the same process.
        PictureTile::setFileChooser({});
        CatalogueListsFixture::TearDown();
    }
};

TEST_F(CatalogueListsScreenshotsTest, EachListWithItsFormInBothLanguages)
{
    Category drinks{.name = QStringLiteral("مشروبات"), .nameEn = QStringLiteral("Drinks"), .type = QStringLiteral("sellOnly")};
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, drinks));
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, Category{.name = QStringLiteral("أدوات مكتبية"),
                                                                   .nameEn = QStringLiteral("Stationery"),
                                                                   .type = QStringLiteral("purchaseOnly")}));
    ASSERT_TRUE(categories().saveCategoryDetails(
        stocker, Category{.name = QStringLiteral("خضروات وفواكه"), .nameEn = QStringLiteral("Fruit & vegetables")}));
    ASSERT_TRUE(units().saveUnit(stocker, Unit{.name = QStringLiteral("كيلو"), .nameEn = QStringLiteral("Kg")}));
    ASSERT_TRUE(units().saveUnit(stocker, Unit{.name = QStringLiteral("علبة"), .nameEn = QStringLiteral("Box")}));
    // No English name is given here, so the units list has one row that lacks it.
    ASSERT_TRUE(units().saveUnit(stocker, Unit{.name = QStringLiteral("قطعة")}));
    // The services and add-ons below belong to the two reserved categories, so these must exist
    // first to give the items their category id and name.
    const Category services = *categories().ensureSpecialCategory(stocker, SpecialCategory::Services);
    const Category adds = *categories().ensureSpecialCategory(stocker, SpecialCategory::Adds);
    for (const auto& [name, english, tax] : {std::tuple{"توصيل", "Delivery", 15.0}, std::tuple{"تغليف هدايا", "Gift wrap", 0.0},
                                             std::tuple{"إختياري", "Optional", 12.5}}) {
        // addItem fills in only the name, type and category. The English name and tax are set on
        // the item it returns, which reseedItem then writes.
        Item item = addItem(QString::fromUtf8(name), QStringLiteral("service"), services);
        item.nameEn = QString::fromUtf8(english);
        item.taxPerc = tax;
        reseedItem(db(), item);
    }
    // The prices 1234.5 and 2.0 put a value in the thousands with a fraction beside a small whole
    // one in the same column.
    for (const auto& [name, english, price] : {std::tuple{"جبنة إضافية", "Extra cheese", 1234.5}, std::tuple{"صوص حار", "Hot sauce", 2.0}}) {
        Item item = addItem(QString::fromUtf8(name), QStringLiteral("add"), adds);
        item.nameEn = QString::fromUtf8(english);
        item.price = price;
        reseedItem(db(), item);
    }

    const QString photo = m_dir.filePath(QStringLiteral("photo.png"));
    QImage picture(480, 360, QImage::Format_RGB32);
    picture.fill(QColor(0xF3, 0xE3, 0xC8));
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC8, 0x5A, 0x3C));
    // The disc is centred in the 480 × 360 picture and covers x 130 to 350 and y 70 to 290, so a
    // shifted or stretched cut is easy to see.
    painter.drawEllipse(QPoint(240, 180), 110, 110);
    // Painting has to be finished before the image is written to disk.
    painter.end();
    ASSERT_TRUE(picture.save(photo));
    // The path is captured by value because the chooser stays installed until TearDown, after the
    // locals of this test are gone.
    PictureTile::setFileChooser([photo](QWidget*) { return photo; });

    struct Shot {
        const char* route;
        const char* name;
    };
    for (const char* code : {"en", "ar"}) {
        app().setLocale(QString::fromLatin1(code));
        window().resize(kScreen);
        for (const Shot& shot : {Shot{"/categories", "categories"}, Shot{"/units", "units"}, Shot{"/services", "services"},
                                 Shot{"/adds", "adds"}}) {
            SCOPED_TRACE(std::string(shot.name) + " " + code);
            ASSERT_TRUE(navigator().push(QString::fromLatin1(shot.route)));
            QPushButton* add = nullptr;
            if (auto* s = topAs<CategoriesScreen>()) {
                ASSERT_TRUE(settled(s->list()));
                add = s->addButton();
            } else if (auto* s = topAs<UnitsScreen>()) {
                ASSERT_TRUE(settled(s->list()));
                add = s->addButton();
            } else if (auto* s = topAs<ServicesScreen>()) {
                ASSERT_TRUE(settled(s->list()));
                add = s->addButton();
            }
            // Still null when none of the three screens is on top, which means the route did not
            // open what was expected.
            ASSERT_NE(add, nullptr);
            QTest::qWait(700);  // the page has faded in
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(shot.name), QString::fromLatin1(code)));
            auto* form = clickOpens<CatalogueFormCard>(add);
            ASSERT_NE(form, nullptr);
            type(form->nameField(), QStringLiteral("جديد"));
            // Waits out the card's fade plus 200 ms, so the form is not caught half transparent.
            QTest::qWait(CatalogueFormCard::kFadeMs + 200);
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(shot.name) + QStringLiteral("-form"), QString::fromLatin1(code)));
            // A form without a picture box skips this stage and gets three pictures instead of
            // four.
            if (form->pictureTile()) {
                QTest::mouseClick(form->pictureTile(), Qt::LeftButton);
                // The replaced chooser answers without a dialog, so the cropper is expected on top
                // right after the click.
                auto* cropper = qobject_cast<ImageCropper*>(window().context().modals.topCard());
                ASSERT_NE(cropper, nullptr);
                QTest::mouseClick(cropper->saveButton(), Qt::LeftButton);
                // The cropper lies over the form. Until it has gone, the picture would show the
                // wrong card and the next clicks would be meant for a covered form.
                ASSERT_TRUE(QTest::qWaitFor([&] { return window().context().modals.topCard() == form; }, 2000));
                EXPECT_TRUE(form->pictureTile()->showsPicture());
                EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(shot.name) + QStringLiteral("-form-picture"),
                                           QString::fromLatin1(code)));
            }
            // What the form refuses is said on its own line, over nothing else.
            if (auto* service = qobject_cast<ServiceForm*>(form)) service->taxField()->setText(QStringLiteral("1,5"));
            else form->nameField()->clear();
            // A ServiceForm is refused for the tax "1,5", the other forms for a missing name. The
            // card must stay open, since the cancel button is clicked next.
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
            QTest::qWait(100);
            EXPECT_TRUE(saveScreenshot(window(), QString::fromLatin1(shot.name) + QStringLiteral("-form-refused"),
                                       QString::fromLatin1(code)));
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
            // Going back after each list lets the next route open from the same starting page.
            navigator().pop();
        }
    }
}

}  // namespace
}  // namespace korval::test
