#pragma once

#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

class FlatLook;
class PictureList;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class StartupReads;
class TADOTable;
class TDataSource;
class TDBEdit;
class TDBMemo;
class TTreeNode;
class TTreeView;

// The main window: the catalogue tree on the left, on the right the
// placeholder pane and the two detail panes bound to the catalogue's tables.
// Its construction runs the start-up (FormCreate).
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QFrame *Panel1;
    TTreeView *TreeView1;
    QFrame *Panel2;
    QFrame *Panel3;
    QFrame *Panel4;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QLabel *Label1;
    TDBEdit *DBEdit1;
    QLabel *Label2;
    TDBEdit *DBEdit2;
    QLabel *Label3;
    TDBEdit *DBEdit3;
    QLabel *Label4;
    TDBMemo *DBMemo1;
    QPushButton *Button1;
    QPushButton *Button2;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    TDBEdit *DBEdit4;
    TDBEdit *DBEdit5;
    TDBMemo *DBMemo2;
    TDBEdit *DBEdit6;
    QPushButton *Button3;
    QPushButton *Button4;
    TDataSource *DataSource1;
    TDataSource *DataSource2;
    TADOTable *ADOTable1;
    TADOTable *ADOTable2;
    PictureList *ImageList1;
    QLabel *Label9;
    QLabel *Label10;
    QMenu *PopupMenu1;
    QAction *Addaffilate1;
    QAction *Addaffilateprogram1;
    QAction *N1;
    QAction *Removeselected1;
    FlatLook *XPMenu1;

    void FormCreate(QObject *Sender);
    void TreeView1Click(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void Addaffilate1Click(QObject *Sender);
    void Addaffilateprogram1Click(QObject *Sender);
    void Removeselected1Click(QObject *Sender);
    void updateclick();
    void savesettings();
    void getrecno(const QString &text, TADOTable *table);

    // The outcome of the last getrecno.
    bool recfound = false;

    // True when start-up found no data file: the program ends without
    // showing a window.
    bool startupEnded() const { return m_startupEnded; }
    // Throws the error that the commands show when start-up did not read the
    // whole catalogue: that run changes no row and no file.
    void requireWritable() const;

private:
    // Start-up's steps after the data file check.
    void openCatalogue();
    void holdReadOnly();
    void buildLayout();
    void buildTree();
    void buildPlaceholderPane();
    void buildAffiliatePane();
    void buildProgramPane();
    void buildPopupMenu();
    void connectHandlers();
    // Shows one of the three panes on the right and hides the other two.
    void showPane(QFrame *pane);
    // Shows the detail pane on the node's row, found by its caption, or the
    // placeholder when no row bears it.
    void showRowOf(TTreeNode *node, TADOTable *table, QFrame *pane);

    QWidget *m_client; // the client area, inside the window's 5-pixel border
    // The node each table's current row was last shown for (the root node's
    // pane shows the affiliate table's row as it stands). An edit is typed
    // only in a pane that shows, so an edit that cannot be written belongs
    // to this node.
    QPersistentModelIndex m_affiliateRowShownFor;
    QPersistentModelIndex m_programRowShownFor;
    bool m_startupEnded = false;
    bool m_readOnly = false;
    // Start-up's reading, begun before the controls are built.
    std::unique_ptr<StartupReads> m_reads;
};

extern TForm1 *Form1;
