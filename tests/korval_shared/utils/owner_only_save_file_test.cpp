// A full disk while a private file or a document is written: the failure is reported
// and the whole file that was there before stays.
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korval;

namespace {

QByteArray ownerOnlyContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(OwnerOnlySaveFileTest, AFullDiskFailsTheCommitAndKeepsTheFileBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.tw"));
    test::writeFile(path, QByteArray("{\"kept\":true}"));
    {
        test::FileSizeLimit full(1024);
        OwnerOnlySaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(6000, 'x'));  // buffered: the disk refuses it at the commit
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(ownerOnlyContent(path), QByteArray("{\"kept\":true}"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.tw")});

    const QString pdfPath = dir.filePath(QStringLiteral("invoice.pdf"));
    test::writeFile(pdfPath, QByteArray("%PDF-old"));
    pdf::Document doc(pdf::bundledFont(pdf::BundledFont::Regular));
    doc.addPage(pdf::Page::fixedPage(pdf::kA4, pdf::Insets::all(20), pdf::text(QString(400, QLatin1Char('x')))));
    {
        test::FileSizeLimit full(1024);
        EXPECT_THROW(doc.save(pdfPath), std::runtime_error);
    }
    EXPECT_EQ(ownerOnlyContent(pdfPath), QByteArray("%PDF-old"));
}
