// The category, service and add-on forms take their picture as the item form does: a
// chosen file cut in the image cropper, kept by the record as the bare name of the new
// file in the images folder. A cancelled choice or crop changes nothing; an edit keeps
// the stored picture until another one is cut, and the old file stays on disk. The
// lists draw the picture in the row.
#include "catalogue_lists_fixture.h"
#include "../../widgets/list_table_probe.h"
#include "korval_pos/screens/catalogue/categories_screen.h"
#include "korval_pos/screens/catalogue/services_screen.h"
#include "korval_pos/widgets/catalogue/image_cropper.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/list/list_table.h"
#include "korval_pos/widgets/list/list_table_view.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace korval::test {
namespace {

class CatalogueFormPicturesTest : public CatalogueListsFixture {
protected:
    void SetUp() override
    {
        CatalogueListsFixture::SetUp();
        photo = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(photo, "JPG"));
        PictureTile::setFileChooser([this](QWidget*) { return chosen; });
    }
    void TearDown() override
    {
        PictureTile::setFileChooser({});
        CatalogueListsFixture::TearDown();
    }

    ImageCropper* cropperShown()
    {
        return qobject_cast<ImageCropper*>(window().context().modals.topCard());
    }
    // Taps the box with `file` chosen; then cuts the picture or cancels the cropper.
    void pick(CatalogueFormCard* form, const QString& file, bool cut)
    {
        chosen = file;
        QTest::mouseClick(form->pictureTile(), Qt::LeftButton);
        if (file.isEmpty()) return;
        ImageCropper* cropper = cropperShown();
        ASSERT_NE(cropper, nullptr);
        QTest::mouseClick(cut ? cropper->saveButton() : cropper->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().context().modals.topCard() == form; }, 2000));
    }
    QString imagesFile(const QString& name) const { return QDir(imagesDir()).filePath(name); }
    // The colour drawn in the middle of the row's picture cell.
    static QColor pictureCellColour(ListTable* table, int row)
    {
        ListTableView* view = table->view();
        const QModelIndex cell = view->model()->index(row, 0);
        view->scrollTo(cell);
        return view->viewport()->grab().toImage().pixelColor(view->visualRect(cell).center());
    }
    static bool near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    }

    QString photo;
    QString chosen;
};

TEST_F(CatalogueFormPicturesTest, EachFormStoresTheCutPictureByItsBareName)
{
    ASSERT_TRUE(categories().saveCategoryDetails(stocker, Category{.name = QStringLiteral("مشروبات")}));
    struct Case {
        const char* route;
        const char* name;
        // The picture as the record stores it, by the record's name.
        std::function<std::optional<QString>(const QString&)> stored;
    };
    const auto itemPicture = [this](const QString& name) {
        const auto found = items().findItems(Filter{"name = ?", {jText(name)}});
        return found.empty() ? std::optional<QString>(QStringLiteral("<none>")) : found.front().image;
    };
    const Case cases[] = {
        {"/categories", "فواكه",
         [this](const QString& name) {
             const auto found = categories().findCategories(Filter{"name = ?", {jText(name)}});
             return found.empty() ? std::optional<QString>(QStringLiteral("<none>")) : found.front().image;
         }},
        {"/services", "توصيل", itemPicture},
        {"/adds", "صوص حار", itemPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(navigator().push(QString::fromLatin1(c.route)));
        QPushButton* add = nullptr;
        const PagedListState* list = nullptr;
        ListTable* table = nullptr;
        if (auto* s = topAs<CategoriesScreen>()) {
            add = s->addButton(), list = &s->list(), table = s->table();
        } else if (auto* s = topAs<ServicesScreen>()) {
            add = s->addButton(), list = &s->list(), table = s->table();
        }
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(settled(*list));

        // Adding: the box starts empty; a cancelled choice and a cancelled crop keep it so.
        auto* form = clickOpens<CatalogueFormCard>(add);
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->pictureTile(), nullptr);
        EXPECT_FALSE(form->pictureTile()->showsPicture());
        pick(form, QString(), false);
        EXPECT_EQ(cropperShown(), nullptr);
        pick(form, photo, false);
        EXPECT_EQ(form->pictureTile()->picture(), std::nullopt);
        EXPECT_FALSE(form->pictureTile()->showsPicture());
        pick(form, photo, true);
        ASSERT_TRUE(form->pictureTile()->picture());
        const QString first = *form->pictureTile()->picture();
        EXPECT_FALSE(first.contains(QLatin1Char('/')));
        EXPECT_TRUE(form->pictureTile()->showsPicture());
        EXPECT_EQ(QImage(imagesFile(first)).size(), QSize(160, 160));
        type(form->nameField(), name);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        EXPECT_EQ(c.stored(name), first);

        // Editing shows the stored picture; leaving it keeps it, cutting another replaces it.
        ASSERT_TRUE(settled(*list));
        const int rows = table->model()->rowCount();
        int row = -1;
        for (int r = 0; r < rows; ++r)
            if (cellText(table, r, 1) == name) row = r;
        ASSERT_GE(row, 0);
        // The list shows the picture itself.
        EXPECT_TRUE(near(pictureCellColour(table, row), QColor(Qt::darkCyan))) << ss(pictureCellColour(table, row).name());
        ASSERT_TRUE(clickAction(table, row, QStringLiteral("edit")));
        form = qobject_cast<CatalogueFormCard*>(window().context().modals.topCard());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->pictureTile()->picture(), first);
        EXPECT_TRUE(form->pictureTile()->showsPicture());
        pick(form, photo, false);
        EXPECT_EQ(form->pictureTile()->picture(), first);
        pick(form, photo, true);
        const std::optional<QString> second = form->pictureTile()->picture();
        ASSERT_TRUE(second);
        EXPECT_NE(*second, first);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !formOpen(); }, 2000));
        EXPECT_EQ(c.stored(name), second);
        EXPECT_TRUE(QFileInfo::exists(imagesFile(first)));
        navigator().pop();
    }
}

}  // namespace
}  // namespace korval::test
