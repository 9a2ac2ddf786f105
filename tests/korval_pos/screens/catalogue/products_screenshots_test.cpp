// Pictures of the image cropper, the products list, the item form (adding, refusing
// numbers, and editing an item of two units with the picture cut) in both languages at 1366 × 768, for a
// person to look at.
#include "products_shop.h"

#include "../screenshot_support.h"
#include "korval_pos/screens/catalogue/products_screen.h"
#include "korval_pos/widgets/catalogue/image_cropper.h"
#include "korval_pos/widgets/catalogue/item_form.h"
#include "korval_pos/widgets/catalogue/unit_variation_card.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/list/list_page_shell.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace korval::test {
namespace {

// Drives the products screen through one long run per language and saves a picture at each stop,
// with assertions to make sure the stop was reached. The seeded shop, one added item of two units
// and a drawn photo are made once and shared by both passes, and each pass then opens its own
// window. The cropper comes first because its result is written to the item's row, from where the
// list and the edit form pictured later read it.
class ProductsScreenshots : public ProductsShop {
protected:
    void shoot(const QString& name, const QString& code)
    {
        QTest::qWait(700);  // the entrance has played
        EXPECT_TRUE(saveScreenshot(window(), name, code)) << ss(name);
    }
    // Closes the top card if there is one and gives the modal stack up to 1.5 seconds to empty, so
    // that the next card is not pictured over a leaving one. With nothing open it returns at once.
    void closeTop()
    {
        if (DialogCard* card = window().context().modals.topCard()) card->done();
        (void)QTest::qWaitFor([&] { return !window().context().modals.isOpen(); }, 1500);
    }
};

TEST_F(ProductsScreenshots, ListFormAndCropperInBothLanguages)
{
    stockTheShop();
    const Item twoUnits = addGoods(QStringLiteral("حليب طازج"), QStringLiteral("Fresh milk"), drinks,
                                   {unitOf(piece, QStringLiteral("6281000000019"), 1, 1234.5, 1000),
                                    unitOf(carton, QStringLiteral("6281000000026"), 0.125, 150, 120)},
                                   18);
    const QString photo = m_dir.filePath(QStringLiteral("photo.png"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(0xE8, 0xD4, 0xC4));
    QPainter painter(&picture);
    painter.setBrush(QColor(0x5B, 0xA6, 0xA6));
    painter.drawEllipse(QPoint(320, 240), 150, 150);
    // The painter must let go of the image before the image is saved.
    painter.end();
    ASSERT_TRUE(picture.save(photo));

    for (const char* language : {"en", "ar"}) {
        const QString code = QString::fromLatin1(language);
        settings().setString(QStringLiteral("locale"), code);
        openWindow(QStringLiteral("/device-mode"));
        window().resize(kScreen);
        app().setUser(manager);
        ASSERT_TRUE(navigator().push(QStringLiteral("/products")));
        auto* screen = topAs<ProductsScreen>();
        ASSERT_TRUE(screen);
        // 26 is the 23 numbered goods, the juice, the salt and the milk added above; the seeded
        // service and add-on are not goods and stay out of the count.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 26; }, 2000));
        ASSERT_TRUE(screen->shell()->paginator());
        // What the cropper cuts becomes the picture of the two-unit item; the list shows it
        // once opened again.
        auto* cropper = new ImageCropper(photo);
        std::optional<QVariant> cut;
        // The callback fills cut by reference, so the wait below has to see both the result and
        // the closed modal before the test goes on.
        window().context().modals.open(cropper, [&](const QVariant& r) { cut = r; });
        shoot(QStringLiteral("image-cropper"), code);
        QTest::mouseClick(cropper->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cut.has_value() && !window().context().modals.isOpen(); }, 2000));
        // The cut is stored straight in the item's row. The open list read its rows before this,
        // so it is popped and pushed again to load them afresh.
        db().execute(QStringLiteral("UPDATE items SET image = ? WHERE id = ?"), {jText(cut->toString()), jText(*twoUnits.id)});
        navigator().pop();
        ASSERT_TRUE(navigator().push(QStringLiteral("/products")));
        screen = topAs<ProductsScreen>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->total() == 26; }, 2000));
        shoot(QStringLiteral("products"), code);

        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* form = qobject_cast<ItemForm*>(window().context().modals.topCard());
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 2000));
        shoot(QStringLiteral("item-form-add"), code);
        // Numbers the fields refuse, each said under its field; the save finds the rest.
        form->taxField()->setText(QStringLiteral("1e15"));
        form->stockField()->setText(QStringLiteral("-2"));
        form->cards().front()->priceField()->setText(QStringLiteral("1,5"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        EXPECT_FALSE(form->shownMessage(form->nameField()).isEmpty());
        shoot(QStringLiteral("item-form-refused"), code);
        closeTop();

        screen->openForm(twoUnits);
        form = qobject_cast<ItemForm*>(window().context().modals.topCard());
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isLoading(); }, 2000));
        EXPECT_EQ(form->cards().size(), 2u);
        // twoUnits was copied before the image was stored, so the picture can only come from what
        // the form loads itself.
        EXPECT_TRUE(form->imageTile()->showsPicture());
        shoot(QStringLiteral("item-form-edit"), code);
        closeTop();
        m_window.reset();
    }
}

}  // namespace
}  // namespace korval::test
