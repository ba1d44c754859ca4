#include "dialogs/ImportDialog.h"

#include "catalogue/ImportFile.h"
#include "catalogue/ImportSummary.h"
#include "dialogs/ClashChoice.h"
#include "exchange/ExchangeError.h"
#include "widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Enough rows to recognise the file by, few enough to show at once.
constexpr int PreviewRows = 20;

} // namespace

ImportDialog::ImportDialog(ImportFile &file, const Catalogue &catalogue, QWidget *parent)
    : QDialog(parent), m_file(file), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("importDialog"));
    setWindowTitle(QStringLiteral("Import"));
    auto *layout = new QVBoxLayout(this);
    buildFileControls();
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("previewTable"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->hide();
    m_preview->setMinimumSize(560, 240);
    m_clash = new ClashChoice(this);
    connect(m_clash, &ClashChoice::changed, this, &ImportDialog::showPlan);
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("countsLabel"));
    m_counts->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fileRow = new QHBoxLayout;
    for (QWidget *control : std::initializer_list<QWidget *>{
             new QLabel(QStringLiteral("Delimiter:"), this), m_delimiterBox,
             new QLabel(QStringLiteral("Encoding:"), this), m_encodingBox, m_headerBox})
        fileRow->addWidget(control);
    fileRow->addStretch();
    layout->addLayout(fileRow);
    layout->addWidget(m_preview);
    layout->addWidget(m_clash);
    layout->addWidget(m_counts);
    layout->addWidget(buttons);
    showFile();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::buildFileControls()
{
    m_delimiterBox = new QComboBox(this);
    m_delimiterBox->setObjectName(QStringLiteral("delimiterBox"));
    for (QChar delimiter : CsvReader::delimiters())
        m_delimiterBox->addItem(CsvReader::delimiterName(delimiter), QVariant(delimiter));
    connect(m_delimiterBox, &QComboBox::activated, this, [this](int index) {
        reread([&] { m_file.setDelimiter(CsvReader::delimiters().at(index)); });
    });

    m_encodingBox = new QComboBox(this);
    m_encodingBox->setObjectName(QStringLiteral("encodingBox"));
    m_encodingBox->addItems(TextEncoding::names());
    connect(m_encodingBox, &QComboBox::activated, this, [this](int index) {
        reread([&] { m_file.setEncoding(static_cast<TextEncoding::Encoding>(index)); });
    });

    m_headerBox = new QCheckBox(QStringLiteral("First row is a header"), this);
    m_headerBox->setObjectName(QStringLiteral("headerBox"));
    connect(m_headerBox, &QCheckBox::toggled, this, [this](bool header) {
        m_file.setHasHeader(header);
        showFile();
    });
}

void ImportDialog::reread(const std::function<void()> &change)
{
    try {
        change();
    } catch (const ExchangeError &error) {
        showError(QString::fromUtf8(error.what()));
    }
    showFile();
}

// The controls show the file as it is read now, its first rows under a
// field box per column.
void ImportDialog::showFile()
{
    {
        const QSignalBlocker blockHeader(m_headerBox);
        m_delimiterBox->setCurrentIndex(CsvReader::delimiters().indexOf(m_file.delimiter()));
        m_encodingBox->setCurrentIndex(static_cast<int>(m_file.encoding()));
        m_headerBox->setChecked(m_file.hasHeader());
    }
    const std::vector<CsvRecord> &records = m_file.records();
    const QList<ColumnMapping::Field> &fields = m_file.fields();
    const int first = m_file.hasHeader() ? 1 : 0;
    const int shown = std::min<int>(PreviewRows, static_cast<int>(records.size()) - first);
    // The field boxes go at once, not later as the view would let them go:
    // their successors take their names.
    for (int column = 0; column < m_preview->columnCount(); ++column)
        delete m_preview->cellWidget(0, column);
    m_preview->clear();
    m_preview->setColumnCount(static_cast<int>(fields.size()));
    m_preview->setRowCount(1 + std::max(shown, 0));
    for (int column = 0; column < fields.size(); ++column) {
        auto *fieldBox = new QComboBox(m_preview);
        fieldBox->setObjectName(QStringLiteral("fieldBox%1").arg(column));
        for (ColumnMapping::Field field : ColumnMapping::fields())
            fieldBox->addItem(ColumnMapping::fieldName(field));
        fieldBox->setCurrentIndex(ColumnMapping::fields().indexOf(fields[column]));
        connect(fieldBox, &QComboBox::activated, this, [this, column](int index) {
            m_file.fields()[column] = ColumnMapping::fields().at(index);
            showPlan();
        });
        m_preview->setCellWidget(0, column, fieldBox);
    }
    QStringList lines{QStringLiteral("Field")};
    for (int row = 0; row < shown; ++row) {
        const CsvRecord &record = records[static_cast<std::size_t>(first + row)];
        lines << QString::number(record.line);
        for (int column = 0; column < record.cells.size() && column < fields.size(); ++column)
            m_preview->setItem(row + 1, column, new QTableWidgetItem(record.cells[column]));
    }
    m_preview->setVerticalHeaderLabels(lines);
    if (m_file.hasHeader())
        m_preview->setHorizontalHeaderLabels(records.front().cells);
    m_preview->horizontalHeader()->setVisible(m_file.hasHeader());
    m_preview->resizeColumnsToContents();
    showPlan();
}

void ImportDialog::showPlan()
{
    m_plan.reset();
    try {
        m_plan = std::make_unique<ImportPlan>(m_file.rows(), m_clash->clash(), m_catalogue);
    } catch (const ExchangeError &error) {
        m_counts->setText(QString::fromUtf8(error.what()));
        m_okButton->setEnabled(false);
        return;
    }
    m_counts->setText(ImportSummary::counts(*m_plan));
    m_okButton->setEnabled(!m_plan->entries().empty());
}
