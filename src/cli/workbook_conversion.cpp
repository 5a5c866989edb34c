#include "cli/workbook_conversion.h"

#include "base/errors.h"
#include "export/workbook_replacement.h"
#include "facade/xls_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <stdexcept>

namespace tablinor::cli {
namespace {

constexpr qint64 kProbeBytes = 64 * 1024;
constexpr int kProbeLines = 20;

const char* const kNotAWorkbook =
    "The file is neither a comparison report nor a workbook (.xlsx, .xls or delimited text)";

QByteArray Head(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(kProbeBytes);
}

bool HasUtf16Bom(const QByteArray& head) { return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"); }

bool LooksLikeHtml(QByteArray head)
{
    if (HasUtf16Bom(head)) head.replace('\0', QByteArray());
    head = head.toLower();
    for (const char* marker : {"<html", "<table", "<body", "<!doctype html"})
        if (head.contains(marker)) return true;
    return false;
}

bool StartsLikeBinaryWorkbook(const QByteArray& head)
{
    return head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

struct TTextShape {
    bool Table = false;
    char16_t Delimiter = u'\t';
    varnex::TTextEncoding Encoding = varnex::TTextEncoding::Default;
};

// Delimited text: no control characters but line breaks and tabs, and a delimiter on its first line.
TTextShape DelimitedTextShape(const QByteArray& head, const QString& path)
{
    TTextShape shape;
    QString text;
    if (HasUtf16Bom(head)) {
        auto decode = QStringDecoder(QStringDecoder::Utf16);
        text = decode(head);
    } else {
        for (char c : head)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return shape;
        // A probe cut short may end inside a character: only what lies before its last bytes must decode.
        const QByteArray whole = head.size() == kProbeBytes ? head.left(head.size() - 3) : head;
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        text = decode(whole);
        if (decode.hasError()) {
            shape.Encoding = varnex::TTextEncoding::Latin1;
            text = QString::fromLatin1(head);
        }
    }
    if (text.contains(QChar(0))) return shape;
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, kProbeLines);
    QString first;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) {
            first = line;
            break;
        }
    const bool csv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    const std::u16string candidates = csv ? u",;\t" : u"\t,;";
    for (char16_t c : candidates)
        if (first.contains(QChar(c))) {
            shape.Table = true;
            shape.Delimiter = c;
            return shape;
        }
    return shape;
}

void OpenWorkbook(varnex::TXlsFile& workbook, const QString& inputPath)
{
    const std::u16string name = inputPath.toStdU16String();
    try {
        workbook.Open(name);
        return;
    } catch (const varnex::TAdapterError& e) {
        if (e.Number() == varnex::adapter_error::ZeroBytes)
            throw std::runtime_error(std::string(kNotAWorkbook) + ": it is empty");
        if (e.Number() != varnex::adapter_error::UnsupportedFormat) throw;
    }
    const QByteArray head = Head(inputPath);
    if (StartsLikeBinaryWorkbook(head)) throw std::runtime_error(std::string(kNotAWorkbook) + ": it is damaged");
    const TTextShape shape = DelimitedTextShape(head, inputPath);
    if (!shape.Table) throw std::runtime_error(kNotAWorkbook);
    workbook.Open(name, varnex::TWorkbookFormat::Text, shape.Delimiter, 1, 1, {}, shape.Encoding, true);
}

}  // namespace

TInputKind InputKindOf(const QString& path)
{
    const QByteArray head = Head(path);
    if (head.isEmpty() || StartsLikeBinaryWorkbook(head)) return TInputKind::Workbook;
    return LooksLikeHtml(head) ? TInputKind::Report : TInputKind::Workbook;
}

QString PathWithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return path.left(path.size() - name.size()) + base + extension;
}

std::uint64_t ConvertWorkbook(const QString& inputPath, const QString& targetPath, bool recalcAll,
                              varnex::TRecalcSummary* computed)
{
    const QFileInfo input(inputPath);
    const QFileInfo target(targetPath);
    if (!input.exists()) throw std::runtime_error("No such file");
    if (!input.isFile()) throw std::runtime_error("Not a file");

    varnex::TXlsFile workbook(1, true);
    OpenWorkbook(workbook, inputPath);
    varnex::TRecalcRequest recalc;
    recalc.All = recalcAll || workbook.Workbook().Globals.CalcOptions.FullCalcOnLoad;
    const varnex::TRecalcSummary summary = varnex::TCalcEngine(workbook.Workbook()).Recalculate(recalc);
    if (computed) *computed = summary;
    if (target.exists() && target.canonicalFilePath() == input.canonicalFilePath())
        throw std::runtime_error("The output would replace the input itself; name another output with -o");
    TWorkbookReplacement replacement(target.absoluteFilePath());
    workbook.Save(replacement.Path().toStdU16String());
    replacement.Commit();
    return workbook.FormulasSavedAsValues();
}

}  // namespace tablinor::cli
