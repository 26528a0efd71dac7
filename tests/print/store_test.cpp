// Finished pages kept encoded, in memory or in the temporary file: every
// item comes back bit for bit, the file leaves nothing on disk, and a long
// document's pages stay readable in any order.
#include <gtest/gtest.h>
#include "platform/print/PageStore.h"
#include "platform/print/PrintPreview.h"
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <bit>
#include <csignal>
#include <sys/resource.h>
#include <cmath>
#include <limits>
#include <memory>

namespace {

quint64 bits(double d) { return std::bit_cast<quint64>(d); }

QByteArray colorBytes(const QColor& c)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << c;
    return b;
}

// Every field of every item, doubles by their bits and colours by their
// colour model and raw components.
QString describe(const PreviewPage& p)
{
    QString out = QStringLiteral("%1x%2\n").arg(p.pageSize().width()).arg(p.pageSize().height());
    auto num = [](double d) { return QString::number(bits(d), 16) + QLatin1Char(' '); };
    auto col = [](const QColor& c) { return QString::fromLatin1(colorBytes(c).toHex()) + QLatin1Char(' '); };
    auto rect = [&](const QRectF& r) { return num(r.x()) + num(r.y()) + num(r.width()) + num(r.height()); };
    auto pen = [&](const CanvasPen& pen) { return col(pen.color) + QString::number(pen.width) + "/" +
                                                  QString::number(pen.style) + " "; };
    for (const PageItem& item : p.items()) {
        if (const auto* l = std::get_if<LineItem>(&item))
            out += "L " + pen(l->pen) + num(l->from.x()) + num(l->from.y()) + num(l->to.x()) + num(l->to.y());
        else if (const auto* b = std::get_if<BoxItem>(&item))
            out += "B " + pen(b->pen) + col(b->brush.color) + QString::number(b->brush.style) + " " +
                   QString::number(b->outline) + " " + rect(b->rect);
        else if (const auto* t = std::get_if<TextItem>(&item))
            out += "T [" + t->text + "] " + t->font.name + " " + QString::number(t->font.size) + " " +
                   QString::number(t->font.style) + " " + col(t->font.color) + num(t->anchor.x()) +
                   num(t->anchor.y()) + QString::number(int(t->align)) + " " + num(t->origin.x()) +
                   num(t->origin.y()) + num(t->width) + num(t->ascent) + num(t->descent) +
                   QString::number(t->opaque) + " " + col(t->background) +
                   (t->clip ? "clip " + rect(*t->clip) : QString("noclip"));
        else if (const auto* pic = std::get_if<PictureItem>(&item))
            out += "P " + rect(pic->rect) + QString::number(pic->image.cacheKey()) + " " +
                   QString::number(pic->image.format());
        out += "\n";
    }
    return out;
}

TextItem text(const QString& s, double x, double y, TextAlign align, double width)
{
    TextItem t;
    t.text = s;
    t.anchor = {x, y};
    t.align = align;
    t.width = width;
    t.ascent = 296.875;
    t.descent = 62.5;
    t.origin = {align == TextAlign::Right ? x - width : align == TextAlign::Center ? x - width / 2 : x, y};
    return t;
}

// One page with every kind of item and the values an encoding gets wrong:
// fractions, negatives, -0, infinities, NaN, large values, texts beyond
// Latin-1, colours of other colour models, a picture.
PreviewPage awkwardPage(const QImage& image)
{
    PreviewPage p(A4Landscape);
    CanvasPen dashed{colorFromTColor(0x00336699), 7, CanvasPen::DashDot};
    p.add(LineItem{{1000, 2000}, {-0.0, 1e300}, dashed});
    p.add(LineItem{{0.1, -3}, {std::numeric_limits<double>::infinity(), 4503599627370497.0}, CanvasPen{}});
    CanvasBrush hatch{QColor::fromHsv(200, 100, 50), CanvasBrush::DiagCross};
    p.add(BoxItem{QRectF(1500, 1500, 333.3333, -2), dashed, hatch, false});
    p.add(BoxItem{QRectF(0, 0, 21000, 29700), CanvasPen{QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f), 1,
                                                        CanvasPen::Solid}, CanvasBrush{}, true});
    p.add(text("Importe", 14400, 7000, TextAlign::Right, 1234.5678));
    p.add(text("Centrado", 10500, 3800, TextAlign::Center, 999.0001));
    TextItem wrapped = text("Descripción con acentos y €uros, 中文", 3600, 7000, TextAlign::Left, 5000.25);
    wrapped.clip = QRectF(3600, 7000, 8400, 300);
    wrapped.opaque = true;
    wrapped.background = QColor(255, 255, 0);
    wrapped.font.name = "Courier New";
    wrapped.font.size = 12;
    wrapped.font.style = CanvasFont::Bold | CanvasFont::Underline;
    wrapped.font.color = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f);
    p.add(wrapped);
    TextItem moved = text("Su origen no sigue al ancla", 100, 200, TextAlign::Right, 50);
    moved.origin = {-0.0, std::numeric_limits<double>::quiet_NaN()};
    p.add(moved);
    p.add(text("", 0, 0, TextAlign::Left, 0));
    p.add(PictureItem{QRectF(100, 100, 2000, 1000.5), image});
    return p;
}

class Store : public ::testing::Test {
protected:
    void TearDown() override { PageStore::setMemoryBudget(saved_); }
    const qint64 saved_ = PageStore::memoryBudget();
};

TEST_F(Store, EveryItemComesBackBitForBitInMemoryAndInTheFile)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const PreviewPage original = awkwardPage(image);
    const QString expected = describe(original);
    for (const qint64 budget : {qint64(1) << 30, qint64(0)}) {
        SCOPED_TRACE(budget);
        PageStore::setMemoryBudget(budget);
        PageStore store;
        store.append(original);
        store.append(PreviewPage{});   // an empty portrait page
        store.append(original);
        EXPECT_EQ(store.pagesInFile(), budget == 0 ? 3 : 0);
        EXPECT_EQ(describe(store.page(0)), expected);
        EXPECT_EQ(describe(store.page(2)), expected);
        EXPECT_TRUE(store.page(1).isEmpty());
        EXPECT_EQ(store.pageSize(1), A4Portrait);
        EXPECT_EQ(store.pageSize(2), A4Landscape);
        // The picture is kept once, shared by both pages.
        EXPECT_EQ(std::get<PictureItem>(store.page(2).items().last()).image.cacheKey(), image.cacheKey());
    }
}

TEST_F(Store, TheFileHasNoNameAndGoesWithTheStore)
{
    PageStore::setMemoryBudget(0);
    const QStringList filtro{QStringLiteral("tesmar-paginas-*")};
    const QStringList antes = QDir(QDir::tempPath()).entryList(filtro, QDir::Files | QDir::Hidden);
    PageStore store;
    PreviewPage p;
    for (int i = 0; i < 300; ++i) {
        p = PreviewPage();
        p.add(text(QStringLiteral("Página %1").arg(i + 1), 19500, 27700, TextAlign::Right, 1500 + i / 7.0));
        store.append(p);
    }
    EXPECT_EQ(store.pagesInFile(), 300);
    EXPECT_EQ(store.bytesInMemory(), 0);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList(filtro, QDir::Files | QDir::Hidden), antes);
    // Read back out of order: each page is its own.
    for (const int i : {299, 0, 150, 1, 298})
        EXPECT_EQ(store.page(i).textStrings(), QStringList{QStringLiteral("Página %1").arg(i + 1)});
    store.clear();
    EXPECT_EQ(store.count(), 0);
}

// Pages kept in memory past the first block the store reserves (16 MB)
// come back whole, the first ones after the block has grown too.
TEST_F(Store, PagesPastTheFirstBlockComeBackWhole)
{
    PageStore::setMemoryBudget(qint64(1) << 30);
    PageStore store;
    const auto pagina = [](int n) {
        PreviewPage p;
        for (int l = 0; l < 120; ++l)
            p.add(text(QStringLiteral("Página %1, línea %2: SALDOS ANTERIORES, COBROS Y PAGOS DEL PERIODO").arg(n).arg(l),
                       1000, 1000 + l * 200, TextAlign::Left, 18000));
        return p;
    };
    int n = 0;
    while (store.bytesInMemory() <= 20 * 1024 * 1024)
        store.append(pagina(n++));
    EXPECT_EQ(store.pagesInFile(), 0);
    for (const int i : {0, 1, n / 2, n - 2, n - 1})
        EXPECT_EQ(describe(store.page(i)), describe(pagina(i))) << i;
}

// The block a cleared store leaves is filled by the next store: each
// store reads back only its own pages, whichever holds the block, a store
// alive beside it and one cleared with pages of its own again.
TEST_F(Store, ABlockLeftByAClearedStoreHoldsOnlyTheNextStoresPages)
{
    PageStore::setMemoryBudget(qint64(1) << 30);
    const auto pagina = [](char quien, int n) {
        PreviewPage p;
        p.add(text(QStringLiteral("%1 página %2").arg(QLatin1Char(quien)).arg(n), 1000, 1000, TextAlign::Left, 5000));
        return p;
    };
    const auto llena = [&](PageStore& s, char quien, int paginas) {
        for (int i = 0; i < paginas; ++i)
            s.append(pagina(quien, i));
    };
    const auto comprueba = [&](const PageStore& s, char quien, int paginas) {
        ASSERT_EQ(s.count(), paginas);
        for (const int i : {0, paginas / 2, paginas - 1})
            EXPECT_EQ(describe(s.page(i)), describe(pagina(quien, i))) << quien << " " << i;
    };
    auto a = std::make_unique<PageStore>();
    llena(*a, 'A', 400);
    a->clear();   // its block is kept
    PageStore b;
    llena(b, 'B', 30);   // fewer than A had: what A left behind must not show
    comprueba(b, 'B', 30);
    llena(*a, 'C', 50);   // beside B, in a block of its own
    comprueba(*a, 'C', 50);
    comprueba(b, 'B', 30);
    a.reset();   // gone with pages: the block is kept again
    b.clear();
    llena(b, 'D', 10);
    comprueba(b, 'D', 10);
    EXPECT_GT(b.bytesInMemory(), 0);
}

TEST_F(Store, PreviewPaintsPrintsAndSavesTheSameFromTheFile)
{
    // The same document kept in memory and sent to the file paints the
    // same pixels and gives the same pages to the PDF writer and printer.
    auto build = [](PrintPreview& v) {
        v.beginDoc();
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                v.newPage();
            PageCanvas& c = v.canvas();
            c.pen.width = 50;
            c.moveTo(1000, 1000);
            c.lineTo(20000, 1000 + i * 10);
            c.textAlign = TextAlign::Right;
            c.textOut(19500, 2000, QStringLiteral("Página %1 de 5").arg(i + 1));
            c.textRect(QRectF(1000, 3000, 5000, 1200), QStringLiteral("Un texto largo que se ajusta a su caja"));
        }
        v.endDoc();
    };
    PageStore::setMemoryBudget(qint64(1) << 30);
    PrintPreview enMemoria;
    build(enMemoria);
    PageStore::setMemoryBudget(0);
    PrintPreview enFichero;
    build(enFichero);
    ASSERT_EQ(enFichero.pageCount(), 5);
    const QList<const PageSource*> a = enMemoria.pageSources(), b = enFichero.pageSources();
    ASSERT_EQ(a.size(), 5);
    ASSERT_EQ(b.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(describe(enMemoria.page(i)), describe(enFichero.page(i)));
        EXPECT_EQ(PageRenderer::toImage(*a[i], 0.02, {}), PageRenderer::toImage(*b[i], 0.02, {}));
    }
    EXPECT_THROW(enFichero.page(5), std::out_of_range);
}

// A document heavy enough for its pages to go past a small file limit.
void buildHeavy(PrintPreview& v)
{
    v.beginDoc();
    for (int i = 0; i < 24; ++i) {
        if (i > 0)
            v.newPage();
        PageCanvas& c = v.canvas();
        c.pen.width = 10;
        for (int k = 0; k < 150; ++k) {
            c.moveTo(1000 + k * 37.5, 1000);
            c.lineTo(1000 + k * 37.5, 9000 + i * 3.25);
        }
        c.textAlign = TextAlign::Right;
        c.textOut(19500, 27700, QStringLiteral("Página %1 de 24").arg(i + 1));
    }
    v.endDoc();
}

// The PDF writer's own date and document identifier set apart.
QByteArray pdfBytes(const PrintPreview& v, const QString& path)
{
    v.savePdf(path, PageRenderer::PdfInfo{QStringLiteral("Libro"), {}, {}, {}});
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    static const QRegularExpression volatil(
        QStringLiteral("(CreationDate|ModDate|CreateDate|ModifyDate|MetadataDate|DocumentID|InstanceID|/ID)[^\n]*"));
    return QString::fromLatin1(b).replace(volatil, QString()).toLatin1();
}

// The spill file meets a full disk (a file-size limit, in a child of this
// test binary so that nothing else is limited): the pages it could not
// take stay in memory and the book shows, paints and saves the same.
TEST_F(Store, AFullDiskKeepsThePagesInMemoryAndTheBookTheSame)
{
    const char* const marca = "TM_LIMITE_DE_FICHERO";
    if (!qEnvironmentVariableIsSet(marca)) {
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(marca), QStringLiteral("1"));
        hijo.setProcessEnvironment(env);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=Store.AFullDiskKeepsThePagesInMemoryAndTheBookTheSame")});
        ASSERT_TRUE(hijo.waitForFinished(120000));
        const QByteArray salida = hijo.readAll();
        EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << salida.constData();
        EXPECT_EQ(hijo.exitCode(), 0) << salida.constData();
        EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.constData();
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PageStore::setMemoryBudget(qint64(1) << 30);
    PrintPreview enMemoria;
    buildHeavy(enMemoria);
    const QByteArray pdfMemoria = pdfBytes(enMemoria, dir.filePath(QStringLiteral("memoria.pdf")));
    ASSERT_FALSE(pdfMemoria.isEmpty());

    // Every file of this process may grow to 16 kB; a write past it fails
    // with EFBIG instead of the signal that would end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    rlimit limite = antes;
    limite.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    PageStore::setMemoryBudget(0);
    PageStore store;
    PrintPreview lleno;
    buildHeavy(lleno);
    for (int i = 0; i < enMemoria.pageCount(); ++i)
        store.append(enMemoria.page(i));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &antes), 0);

    // Some pages went to the file before it filled, the rest stayed in memory.
    EXPECT_GT(store.pagesInFile(), 0);
    EXPECT_LT(store.pagesInFile(), store.count());
    EXPECT_GT(store.bytesInMemory(), 0);
    ASSERT_EQ(lleno.pageCount(), 24);
    const QList<const PageSource*> a = enMemoria.pageSources(), b = lleno.pageSources();
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(describe(store.page(i)), describe(enMemoria.page(i))) << i;
        EXPECT_EQ(describe(lleno.page(i)), describe(enMemoria.page(i))) << i;
        EXPECT_EQ(PageRenderer::toImage(*a[i], 0.02, {}), PageRenderer::toImage(*b[i], 0.02, {})) << i;
    }
    EXPECT_EQ(pdfBytes(lleno, dir.filePath(QStringLiteral("lleno.pdf"))), pdfMemoria);
}

} // namespace
