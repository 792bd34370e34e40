#include "ui/settings/settingspages.h"
#include "ui/report/reportdesigner.h"
#include "ui/report/reportprinter.h"

#include "records/datetime.h"
#include "records/history.h"
#include "report/reportreceipt.h"
#include "report/reporttemplate.h"

#include "app/staffeditor.h"

#include "app/establishments.h"
#include "app/station.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/settingsfields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QCameraDevice>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QAbstractTableModel>
#include <QUrl>
#include <QVBoxLayout>

namespace kirvo::ui {

using records::FieldDesc;
using records::Settings;

// ---------------------------------------------------------------------------
// Radio groups: one setting, one value per button.

namespace {

struct RadioButtonValue {
    const char* button;
    int value;
};
struct RadioGroupDesc {
    const char* setting;
    QList<RadioButtonValue> buttons;
};

const QList<RadioGroupDesc>& RadioGroups()
{
    static const QList<RadioGroupDesc> groups = {
        {"DbMode", {{"RadioBox_Local", 0}, {"RadioBox_Seti", 2}}},
        {"RadioBox_PoluSoob", {{"RadioBox_PoluSoob1", 1}, {"RadioBox_PoluSoob2", 2}}},
        {"RadioBox_Okrug",
         {{"RadioBox1", 1}, {"RadioBox2", 2}, {"RadioBox3", 3}, {"RadioBox4", 4}, {"RadioBox5", 5}, {"RadioBox6", 6}}},
        {"RadioBox_SkidDK", {{"RadioBox_SkidDK1", 0}, {"RadioBox_SkidDK2", 1}}},
        {"RadioBox_SbosNarDK", {{"RadioBox_SbosNarDK1", 0}, {"RadioBox_SbosNarDK2", 1}}},
        {"RadioBox_FotoLog", {{"RadioBox_FotoLog0", 0}, {"RadioBox_FotoLog1", 1}}},
        {"RadioBox_ZK", {{"RadioBox_ZK1", 0}, {"RadioBox_ZK2", 1}}},
        {"Radio_VibFisReg", {{"Radio_VibFisReg0", 0}, {"Radio_VibFisReg1", 1}}},
        {"Radio_MetodOtbrVD", {{"Radio_MetodOtbrVD0", 0}, {"Radio_MetodOtbrVD1", 1}}},
        {"Radio_ProizvOpl", {{"Radio_ProizvOpl0", 0}, {"Radio_ProizvOpl1", 1}, {"Radio_ProizvOpl2", 2}}},
        {"Radio_AutoLisIgrN", {{"Radio_AutoLisIgrN0", 0}, {"Radio_AutoLisIgrN1", 1}}},
    };
    return groups;
}

// Settings shown by a control of another name.
const char* ControlNameOf(const char* setting)
{
    static const struct {
        const char* setting;
        const char* control;
    } map[] = {
        {"LanguageIndex", "OfficeComboBox_lang"},
        {"FotoLogCamera", "ComboBox_FotoLogKamera"},
    };
    for (const auto& m : map)
        if (qstrcmp(m.setting, setting) == 0)
            return m.control;
    return setting;
}

// Settings that the pages hold without a simple control of their own: the
// fonts (font buttons), the printers (printer buttons), the column widths of
// ListView_DK and the current establishment (the switch button).
bool HeldSetting(const char* name)
{
    const QByteArrayView n(name);
    return n.startsWith("FontUpper.") || n.startsWith("FontLower.") || n.startsWith("ListView_DK.")
        || n == "ReportPrinter" || n == "ReceiptPrinter" || n == "CurrentEstablishmentID";
}

QString Ru(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A small coloured square for the items of the language selector.
QIcon LanguageIcon(int index)
{
    static const QColor colors[] = {Qt::red, Qt::blue, QColor(0, 150, 0), QColor(200, 120, 0),
                                    QColor(150, 0, 150), QColor(0, 150, 150), QColor(220, 200, 0),
                                    QColor(90, 90, 90), QColor(0, 90, 200), QColor(200, 0, 90),
                                    QColor(120, 60, 0)};
    QPixmap pm(16, 12);
    pm.fill(colors[std::clamp(index, 0, 10)]);
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

QColor FromBgr(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int32_t ToBgr(const QColor& c)
{
    return int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Building blocks: every control gets its object name.
template <typename W>
W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* Lbl(QWidget* p, const char* name, const char* text)
{
    auto* l = Make<QLabel>(p, name);
    l->setText(Ru(text));
    return l;
}

QCheckBox* Chk(QWidget* p, const char* name, const char* text)
{
    auto* c = Make<QCheckBox>(p, name);
    c->setText(Ru(text));
    return c;
}

QRadioButton* Rad(QWidget* p, const char* name, const char* text)
{
    auto* r = Make<QRadioButton>(p, name);
    r->setText(Ru(text));
    return r;
}

QPushButton* Btn(QWidget* p, const char* name, const char* text)
{
    auto* b = Make<QPushButton>(p, name);
    b->setText(Ru(text));
    return b;
}

QLineEdit* Edt(QWidget* p, const char* name)
{
    auto* e = Make<QLineEdit>(p, name);
    if (const FieldDesc* d = records::FindSettingsField(QString::fromLatin1(name)); d && d->maxLen > 1)
        e->setMaxLength(d->maxLen - 1);
    return e;
}

QLineEdit* Pwd(QWidget* p, const char* name)
{
    auto* e = Edt(p, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QSpinBox* Spn(QWidget* p, const char* name)
{
    auto* s = Make<QSpinBox>(p, name);
    if (const app::SettingRange* r = app::FindSettingRange(QString::fromLatin1(name))) {
        s->setRange(r->min, r->max);
        s->setSingleStep(r->step);
    } else {
        s->setRange(0, 999999);
    }
    s->setMinimumWidth(70);
    return s;
}

QTreeWidget* List(QWidget* p, const char* name, const QStringList& columns)
{
    auto* t = Make<QTreeWidget>(p, name);
    t->setColumnCount(int(columns.size()));
    t->setHeaderLabels(columns);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAlternatingRowColors(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// A row of widgets (and stretch at the end).
QHBoxLayout* Row(std::initializer_list<QWidget*> ws, bool stretch = true)
{
    auto* h = new QHBoxLayout;
    for (QWidget* w : ws)
        h->addWidget(w);
    if (stretch)
        h->addStretch(1);
    return h;
}

QGroupBox* Group(QWidget* p, const char* name = nullptr, const char* title = "")
{
    auto* g = Make<QGroupBox>(p, name);
    g->setTitle(Ru(title));
    return g;
}

// The page inside its tab: a scroll area with columns.
QWidget* PageBody(QWidget* tab, QList<QVBoxLayout*>& columns, int count)
{
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(tab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* h = new QHBoxLayout(body);
    for (int i = 0; i < count; ++i) {
        auto* v = new QVBoxLayout;
        h->addLayout(v, 1);
        columns.append(v);
    }
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return body;
}

void EndColumns(const QList<QVBoxLayout*>& columns)
{
    for (QVBoxLayout* v : columns)
        v->addStretch(1);
}

// The card holder list: a virtual list over the register, fourteen columns.
class CardHolderModel : public QAbstractTableModel {
public:
    CardHolderModel(const QList<records::AListKlSkid>& list, QObject* parent)
        : QAbstractTableModel(parent)
        , list_(list)
    {
        headers_ = {Ru("№"), Ru("Дата"), Ru("ФИО"), Ru("Фото"), Ru("День Рождение"), Ru("Адрес"), Ru("Телефон"),
                    Ru("E-mail"), Ru("Код Карты"), Ru("Скидка"), Ru("Аванс / Бонус"), Ru("Сумма"),
                    Ru("Сумма Скидок"), Ru("Итоговая сумма")};
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : records::kListViewDKColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.size())
            return {};
        const records::AListKlSkid& k = list_[index.row()];
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return FormatDate(k.DatS);
        case 2: return k.FIO;
        case 3: return k.Foto.size() > 4 ? OrDefault(463, "Да") : OrDefault(462, "Нет");
        case 4: return k.DR >= 10000 ? FormatDate(k.DR) : QString();
        case 5: return k.Adres;
        case 6: return k.Tel;
        case 7: return k.Email;
        case 8: return k.Kod;
        case 9: return int(k.Skidka);
        case 10: return money::FormatMoney(k.Avans);
        case 11: return money::FormatMoney(k.Summa);
        case 12: return money::FormatMoney(k.SmSkid);
        case 13: return money::FormatMoney(k.UtogSm);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
            return headers_[section];
        return QAbstractTableModel::headerData(section, o, role);
    }
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override
    {
        if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
            || section >= headers_.size())
            return false;
        headers_[section] = value.toString();
        emit headerDataChanged(o, section, section);
        return true;
    }

private:
    static QString OrDefault(int n, const char* ru)
    {
        const QString t = GetTextN(n);
        return t.isEmpty() ? Ru(ru) : t;
    }
    const QList<records::AListKlSkid>& list_;
    QStringList headers_;
};

} // namespace

// ---------------------------------------------------------------------------

struct SettingsPages::Binding {
    const FieldDesc* field = nullptr;
    QWidget* widget = nullptr;                  // single control
    QList<QPair<QRadioButton*, int>> radios;    // radio group
    QButtonGroup* group = nullptr;
};

SettingsPages::SettingsPages(QTabWidget* tabs, app::Station& station, QObject* parent)
    : QObject(parent)
    , tabs_(tabs)
    , station_(station)
    , bindings_(new QList<Binding>)
{
    auto tab = [&](const char* name) {
        QWidget* w = tabs_->findChild<QWidget*>(QString::fromLatin1(name));
        Q_ASSERT(w);
        return w;
    };
    BuildMain(tab("TabSheet_NOsn"));
    BuildGameWindow(tab("TabSheet_NKlient"));
    BuildReceipt(tab("TabSheet_NChek"));
    BuildCards(tab("TabSheet_NDK"));
    BuildAdmin(tab("TabSheet_NAdm"));
    BuildDatabase(tab("TabSheet_NBD"));
    Bind();
    Connect();
    cameraLister_ = [] {
        QStringList names;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            names << d.description();
        return names;
    };
    held_ = station_.Settings;
}

SettingsPages::~SettingsPages()
{
    delete bindings_;
}

QWidget* SettingsPages::Control(const QString& objectName) const
{
    return tabs_->findChild<QWidget*>(objectName);
}

// ---------------------------------------------------------------------------
// "Основные"

void SettingsPages::BuildMain(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gLang = Group(b);
    auto* lang = Make<QComboBox>(gLang, "OfficeComboBox_lang");
    for (const LanguageItem& it : LanguageSelectorItems())
        lang->addItem(LanguageIcon(it.index), it.caption, it.index);
    auto* vl = new QVBoxLayout(gLang);
    vl->addLayout(Row({Lbl(gLang, "LabelS_lang", "Язык / Language"), lang}));
    vl->addLayout(Row({Edt(gLang, "Edit_lang"), Btn(gLang, "Button_lang", "Файл")}, false));
    col[0]->addWidget(gLang);

    auto* gFirm = Group(b);
    auto* gl = new QGridLayout(gFirm);
    const char* firm[][3] = {{"Label61", "Название предприятия", "Edit_Name_Firm"},
                             {"Label17", "Название заведения / зала", "Edit_Name_Zavd"},
                             {"Label_INN_Zavd", "ИНН", "Edit_INN_Zavd"},
                             {"Label_Adr_Zavd", "Адрес заведения", "Edit_Adr_Zavd"}};
    for (int i = 0; i < 4; ++i) {
        gl->addWidget(Lbl(gFirm, firm[i][0], firm[i][1]), i, 0);
        gl->addWidget(Edt(gFirm, firm[i][2]), i, 1);
    }
    col[0]->addWidget(gFirm);

    auto* gSign = Group(b);
    auto* gs = new QGridLayout(gSign);
    gs->addWidget(Lbl(gSign, "Label23", "Должность"), 0, 0);
    gs->addWidget(Lbl(gSign, "Label3", "ФИО"), 0, 1);
    const char* sign[][2] = {{"Edit31", "Edit32"}, {"Edit33", "Edit34"}, {"Edit35", "Edit36"}};
    for (int i = 0; i < 3; ++i) {
        gs->addWidget(Edt(gSign, sign[i][0]), i + 1, 0);
        gs->addWidget(Edt(gSign, sign[i][1]), i + 1, 1);
    }
    col[0]->addWidget(gSign);

    auto* gWork = Group(b);
    auto* hw = new QVBoxLayout(gWork);
    hw->addLayout(Row({Lbl(gWork, "Label_Rab", "Время работы заведения"), Lbl(gWork, "Label_NachRab", "С"),
                       Spn(gWork, "SpinEdit_NachRab"), Lbl(gWork, "Label_KonRab", "по"),
                       Spn(gWork, "SpinEdit_KonRab"), Lbl(gWork, "Label_RabR", "часов")}));
    col[0]->addWidget(gWork);

    auto* gMail = Group(b, "GroupBox_PochNastr", "Почтовые настройки");
    auto* gm = new QGridLayout(gMail);
    gm->addWidget(Lbl(gMail, "Label_PNLogin", "Логин"), 0, 0);
    gm->addWidget(Edt(gMail, "Edit_PNLogin"), 0, 1);
    gm->addWidget(Lbl(gMail, "Label_PNParol", "Пароль"), 1, 0);
    gm->addWidget(Pwd(gMail, "PasswordEdit_PNParol"), 1, 1);
    gm->addWidget(Lbl(gMail, "Label_PNEmail", "Обратный E-mail"), 2, 0);
    gm->addWidget(Edt(gMail, "Edit_PNEmail"), 2, 1);
    gm->addWidget(Lbl(gMail, "Label_PNHost", "Хост"), 3, 0);
    gm->addWidget(Edt(gMail, "Edit_PNHost"), 3, 1);
    gm->addWidget(Lbl(gMail, "Label_PNPort", "Порт"), 4, 0);
    gm->addLayout(Row({Spn(gMail, "SpinEdit_PNPort")}), 4, 1);
    col[0]->addWidget(gMail);

    auto* gOpt = Group(b);
    auto* vo = new QVBoxLayout(gOpt);
    vo->addWidget(Chk(gOpt, "CheckBox_PokPriv", "Показывать страницу приветствия при запуске программы"));
    vo->addLayout(Row({Edt(gOpt, "Edit_FotoPriv"), Btn(gOpt, "Button_FotoPriv", "Файл")}, false));
    vo->addWidget(Chk(gOpt, "IspolZvuk", "Использовать звук"));
    vo->addWidget(Chk(gOpt, "PokazHint", "Показывать подсказки"));
    vo->addWidget(Chk(gOpt, "CheckBox_PokPedpr", "Показывать предупреждения"));
    vo->addWidget(Chk(gOpt, "CheckBox_IsPanelUprvl", "Использовать скрывающую панель управления"));
    vo->addWidget(Chk(gOpt, "Check_AutRasVesEkran", "Автоматически открывать программу на весь экран"));
    vo->addWidget(Chk(gOpt, "Check_AutoZagr", "Поместить программу в автозагрузку"));
    vo->addWidget(Chk(gOpt, "CheckRadio_DatPoslProfIsp", "Проверять обновление программы"));
    col[1]->addWidget(gOpt);

    auto* gRound = Group(b, "GroupBox_Okrug", "Округление цены");
    auto* vr = new QVBoxLayout(gRound);
    const char* round[][2] = {{"RadioBox1", "до единичной копейки ( Х,01 )"},
                              {"RadioBox2", "до десятой копейки ( Х,10 )"},
                              {"RadioBox3", "до рубля ( 1 )"},
                              {"RadioBox4", "до десяти рублей ( 10 )"},
                              {"RadioBox5", "до сотни рублей ( 100 )"},
                              {"RadioBox6", "до тысячи рублей ( 1000 )"}};
    for (const auto& r : round)
        vr->addWidget(Rad(gRound, r[0], r[1]));
    col[1]->addWidget(gRound);
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// "Игровое окно"

void SettingsPages::BuildGameWindow(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gLay = Group(b);
    auto* vl = new QVBoxLayout(gLay);
    vl->addLayout(Row({Lbl(gLay, "Label_RaspolIgr", "Расположение игр"), Spn(gLay, "Spin_KolVDpoGor"),
                       Lbl(gLay, nullptr, "х"), Spn(gLay, "Spin_KolVDpoVert")}));
    vl->addLayout(Row({Lbl(gLay, "Label_RasOknVD", "Расстояние между видео"), Spn(gLay, "Spin_RasOknVD"),
                       Chk(gLay, "Check_OkontPV", "Окантовка")}));
    vl->addWidget(Lbl(gLay, "Label_MetodOtbrVD", "Метод отображения видео"));
    vl->addLayout(Row({Rad(gLay, "Radio_MetodOtbrVD0", "DirectShow"), Rad(gLay, "Radio_MetodOtbrVD1", "MediaPlayer"),
                       Btn(gLay, "Button_NastrVideoIgru", "Показать")}));
    col[0]->addWidget(gLay);

    auto* gCap = Group(b);
    auto* gc = new QGridLayout(gCap);
    gc->addWidget(Lbl(gCap, "Label_VerhNadp", "Верхняя надпись"), 0, 0);
    gc->addWidget(Spn(gCap, "Spin_HeVDvt"), 0, 1);
    gc->addWidget(Btn(gCap, "Color_FonVDv", " Цвет фона"), 0, 2);
    gc->addWidget(Btn(gCap, "Button_FonVDv", "Шрифт"), 0, 3);
    gc->addWidget(Lbl(gCap, "Label_NizNadp", "Нижняя надпись"), 1, 0);
    gc->addWidget(Spn(gCap, "Spin_HeVDnt"), 1, 1);
    gc->addWidget(Btn(gCap, "Color_FonVDn", " Цвет фона"), 1, 2);
    gc->addWidget(Btn(gCap, "Button_FonVDn", "Шрифт"), 1, 3);
    col[0]->addWidget(gCap);

    auto* gBack = Group(b);
    auto* vb = new QVBoxLayout(gBack);
    vb->addWidget(Chk(gBack, "Check_IspFonIzobr", "Использовать фоновое изображение"));
    vb->addLayout(Row({Edt(gBack, "Edit_IspFonIzobrS"), Btn(gBack, "Button_IspFonIzobr", "Файл")}, false));
    vb->addLayout(Row({Chk(gBack, "Check_IspFonIzobrR", "Растягивать"), Chk(gBack, "Check_IspFonIzobrM", "Масштабировать")}));
    col[0]->addWidget(gBack);

    auto* gMark = Group(b);
    auto* vm = new QVBoxLayout(gMark);
    vm->addLayout(Row({Chk(gMark, "Check_KolDnNew", "Помечать игру иконкой NEW, если она не старше"),
                       Spn(gMark, "Spin_KolDnNewI"), Lbl(gMark, "Label_KolDnNew", "дней")}));
    vm->addLayout(Row({Chk(gMark, "Check_KolHit", "Помечать игры иконкой HIT, в количестве"), Spn(gMark, "Spin_KolHitI")}));
    vm->addWidget(Chk(gMark, "Check_PokSrokuUprav", "Показывать строку управления"));
    vm->addLayout(Row({Chk(gMark, "Check_AutoLisIgr", "Автоматически пролистывать список игр каждые"),
                       Spn(gMark, "Spin_AutoLisIgrI"), Lbl(gMark, "Label_AutoLisIgr", "секунд")}));
    vm->addLayout(Row({Rad(gMark, "Radio_AutoLisIgrN0", "по порядку"), Rad(gMark, "Radio_AutoLisIgrN1", "хаотично")}));
    col[0]->addWidget(gMark);

    auto* gTouch = Group(b);
    auto* vt = new QVBoxLayout(gTouch);
    vt->addWidget(Chk(gTouch, "CheckBox_IspSensor", "Использовать систему управления сенсорным экраном"));
    vt->addWidget(Chk(gTouch, "CheckBox_Kursor", "Отображать курсор мыши"));
    vt->addWidget(Chk(gTouch, "CheckBox_EkranKL", "Использовать экранную клавиатуру"));
    vt->addLayout(Row({Lbl(gTouch, "LabelProzKl", "Процент непрозрачности экранной клавиатуры"),
                       Spn(gTouch, "SpinEdit_ProzKl")}));
    col[0]->addWidget(gTouch);

    auto* gMedia = Group(b);
    auto* vmd = new QVBoxLayout(gMedia);
    vmd->addLayout(Row({Chk(gMedia, "Check_ProizZV", "Производить запись видео с экрана"),
                        Btn(gMedia, "Button_ProizZVn", "Настройки")}));
    vmd->addLayout(Row({Edt(gMedia, "Edit_ProizZVs"), Btn(gMedia, "Button_ProizZVm", "Место")}, false));
    vmd->addWidget(Chk(gMedia, "Check_IspFonMuzk", "Использовать фоновую музыку"));
    vmd->addLayout(Row({Edt(gMedia, "Edit_PapFonMuzk"), Btn(gMedia, "Button_PapFonMuzk", "Место")}, false));
    vmd->addLayout(Row({Chk(gMedia, "Check_ZapReklVideo", "Запускать рекламные видео при простое более"),
                        Spn(gMedia, "Spin_ZapReklVideoI"), Lbl(gMedia, "Label_ZapReklVideo", "секунд")}));
    vmd->addLayout(Row({Edt(gMedia, "Edit_ZapReklVideoS"), Btn(gMedia, "Button_ZapReklVideo", "Место")}, false));
    col[1]->addWidget(gMedia);

    auto* gSys = Group(b);
    auto* vs = new QVBoxLayout(gSys);
    vs->addWidget(Chk(gSys, "Check_OtklFunKlWin", "Отключать использование функциональных клавиш Windows"));
    vs->addWidget(Chk(gSys, "Check_NeOtbrPanPusk", "Скрыть панель задач и кнопку Пуск"));
    col[1]->addWidget(gSys);

    auto* gPay = Group(b);
    auto* vp = new QVBoxLayout(gPay);
    vp->addLayout(Row({Lbl(gPay, "Label_ProizvOpl", "Производить оплату"), Rad(gPay, "Radio_ProizvOpl1", "перед игрой"),
                       Rad(gPay, "Radio_ProizvOpl0", "после игры"), Rad(gPay, "Radio_ProizvOpl2", "не производить")}));
    vp->addWidget(Chk(gPay, "Check_IgrpoDK", "Играть только по Дисконтным Картам"));
    vp->addWidget(Chk(gPay, "Check_ZapIgrMenAvans", "Запретить играть, если стоимость игры меньше аванса"));
    vp->addWidget(Chk(gPay, "CheckBox_IspSposOpl", "Использовать выбор способа оплаты"));
    vp->addLayout(Row({Chk(gPay, "Check_IspPayCARD", "Использовать драйвер Платёжных Систем"),
                       Btn(gPay, "Button_PayCARD", "Настройка драйвера")}));
    vp->addLayout(Row({Lbl(gPay, "Label_KodVal", "Код валюты"), Edt(gPay, "Edit_KodVal")}));
    vp->addLayout(Row({Chk(gPay, "Check_UvelSkidDRB", "Увеличивать размер скидки посетителю в его День Рождения"),
                       Spn(gPay, "SpinEdit_UvelSkidDRI")}));
    col[1]->addWidget(gPay);
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// "Чек"

void SettingsPages::BuildReceipt(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gFis = Group(b);
    auto* vf = new QVBoxLayout(gFis);
    vf->addWidget(Chk(gFis, "Check_IspFisReg", "Использовать при оплате фискальный регистратор"));
    vf->addLayout(Row({Rad(gFis, "Radio_VibFisReg0", "АТОЛ"), Rad(gFis, "Radio_VibFisReg1", "Штрих-М"),
                       Btn(gFis, "Button_NastrDriver", "Настройка драйвера")}));
    col[0]->addWidget(gFis);

    auto* gTpl = Group(b);
    auto* vt = new QVBoxLayout(gTpl);
    vt->addLayout(Row({Edt(gTpl, "EditF_Chek"), Btn(gTpl, "Button_Fail_Chek", "Файл")}, false));
    vt->addLayout(Row({Btn(gTpl, "Button_Disin_Chek", "Дизайнер Чека"), Btn(gTpl, "Button_PrinterChek", "Выбор принтера")}));
    vt->addWidget(Chk(gTpl, "CheckBox_PetDanDK", "Печатать данные Дисконтной Карты"));
    vt->addLayout(Row({Lbl(gTpl, "Label_KolCopChek", "Количество копий при выводе на принтер"),
                       Spn(gTpl, "SpinEdit_KolCopChek")}));
    col[0]->addWidget(gTpl);

    auto* gNum = Group(b);
    auto* vn = new QVBoxLayout(gNum);
    vn->addLayout(Row({Chk(gNum, "Check_Kol_SchetB", "Количество цифр в номере счёта"), Spn(gNum, "SpinEdit_Kol_Schet")}));
    vn->addLayout(Row({Lbl(gNum, "Label_NomCheta", "Текущий номер счёта"), Spn(gNum, "SpinEdit_NomCheta")}));
    vn->addLayout(Row({Chk(gNum, "CheckBox_NNomChetaB", "При запуске программы автоматически устанавливать номер счёта"),
                       Spn(gNum, "SpinEdit_NNomCheta")}));
    vn->addWidget(Chk(gNum, "Check_NNomChetaZK", "После Закрытия Кассы, номер счёта устанавливать в исходное состояние"));
    col[1]->addWidget(gNum);

    auto* gTxt = Group(b);
    auto* vx = new QVBoxLayout(gTxt);
    vx->addLayout(Row({Chk(gTxt, "CheckBox_Dob_DE", "Добавлять к цене денежную единицу"), Edt(gTxt, "Edit_Dob_DES")}));
    vx->addWidget(Chk(gTxt, "CheckBox_PoslNadpB", "Последняя надпись"));
    vx->addWidget(Edt(gTxt, "Edit_PoslNadp"));
    col[1]->addWidget(gTxt);
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// "Дисконтные Карты"

void SettingsPages::BuildCards(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gUse = Group(b);
    auto* vu = new QVBoxLayout(gUse);
    vu->addWidget(Chk(gUse, "CheckBox_IspDK", "Использовать Дисконтные Карты"));
    vu->addWidget(Chk(gUse, "Check_IspRFID", "Использовать технологию радиочастотной идентификация (RFID)"));
    vu->addWidget(Chk(gUse, "CheckBox_AutEntrDK", "Автоматически производить ввод дисконтной карты"));
    vu->addWidget(Chk(gUse, "CheckBox_IspAutoVvodDK", "Использовать автоматический ввод дисконтных карт"));
    vu->addWidget(Chk(gUse, "CheckBox_ZaprVdDK", "Запретить ввод вручную код дисконтной карты"));
    vu->addWidget(Chk(gUse, "CheckBox_PokDanDK", "После идентификации показывать данные владельца дисконтной карты"));
    vu->addLayout(Row({Chk(gUse, "CheckBox_ZakrDanDK", "Закрывать окно с данными дисконтной карты автоматически, после"),
                       Spn(gUse, "SpinEdit_ZakrDanSekDK"), Lbl(gUse, "Label144", "секунд")}));
    vu->addWidget(Chk(gUse, "CheckBox_EdinBDDK", "Использовать единую базу дисконтных карт клиентов для всех заведений"));
    vu->addLayout(Row({Chk(gUse, "Check_OtprEmailVV", "Отправлять E-mail о сыгранной игре"),
                       Btn(gUse, "Button_TestEmailDK", "@")}));
    col[0]->addWidget(gUse);

    auto* gDisc = Group(b);
    auto* vd = new QVBoxLayout(gDisc);
    vd->addLayout(Row({Lbl(gDisc, "Label145", "Использовать скидку:"), Rad(gDisc, "RadioBox_SkidDK1", "фиксированную"),
                       Rad(gDisc, "RadioBox_SkidDK2", "нарастающую")}));
    auto* dks = List(gDisc, "ListView_DKS", {Ru("Сумма"), Ru("Скидка")});
    dks->setMinimumHeight(110);
    vd->addWidget(dks);
    auto* calc = Edt(gDisc, "Calc_SkidNarDK1");
    calc->setMaximumWidth(120);
    vd->addLayout(Row({calc, Spn(gDisc, "SpinEdit_SkidNarDK2")}));
    vd->addLayout(Row({Btn(gDisc, "Button_AddNarSkidDK", "Добавить"), Btn(gDisc, "Button_RedNarSkidDK", "Редактировать"),
                       Btn(gDisc, "Button_UdalNarSkidDK", "Удалить")}));
    vd->addLayout(Row({Chk(gDisc, "CheckBox_SbosAutoNarDK", "Сбрасывать счётчики автоматически, каждый:"),
                       Rad(gDisc, "RadioBox_SbosNarDK1", "месяц"), Rad(gDisc, "RadioBox_SbosNarDK2", "год")}));
    vd->addLayout(Row({Btn(gDisc, "Button_SbrosNarDK", "Сбросить")}));
    col[0]->addWidget(gDisc);
    if (auto* s = gDisc->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2")))
        s->setRange(0, 100);

    auto* gHold = Group(b);
    auto* vh = new QVBoxLayout(gHold);
    auto* dk = Make<QTreeView>(gHold, "ListView_DK");
    dk->setModel(new CardHolderModel(station_.Settings.CardHolderList, dk));
    dk->setRootIsDecorated(false);
    dk->setUniformRowHeights(true);
    dk->setAlternatingRowColors(true);
    dk->setSelectionMode(QAbstractItemView::SingleSelection);
    dk->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < records::kListViewDKColumns; ++i)
        dk->header()->resizeSection(i, records::kDesignedDKWidths[size_t(i)]);
    dk->setMinimumHeight(200);
    dk->header()->setStretchLastSection(false);   // the stored widths stay as they are
    vh->addWidget(dk);
    auto* gf = new QGridLayout;
    const char* holder[][3] = {{"Label_FIOKientDK", "ФИО", "Edit_FIOKientDK"},
                               {"Label_AdresKientDK", "Адрес", "Edit_AdresKientDK"},
                               {"Label_TelKientDK", "Телефон", "Edit_TelKientDK"},
                               {nullptr, "E-mail", "Edit_EmailKientDK"},
                               {"Label_KodKientDK", "Код Карты", "Edit_KodKientDK"}};
    int row = 0;
    for (const auto& h : holder) {
        gf->addWidget(Lbl(gHold, h[0], h[1]), row, 0);
        gf->addWidget(Edt(gHold, h[2]), row, 1);
        ++row;
    }
    auto* dr = Make<QDateEdit>(gHold, "DateEdit_DRKientDK");
    dr->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dr->setMinimumDate(QDate(1899, 12, 30));
    dr->setSpecialValueText(QStringLiteral(" "));
    dr->setDate(dr->minimumDate());
    gf->addWidget(Lbl(gHold, "Label_DRKientDK", "День Рождение"), row, 0);
    gf->addWidget(dr, row++, 1);
    auto* skid = Spn(gHold, "SpinEdit_SkidKientDK");
    skid->setRange(0, 100);
    gf->addWidget(Lbl(gHold, "Label_SkidKientDK", "Скидка"), row, 0);
    gf->addLayout(Row({skid}), row++, 1);
    gf->addWidget(Lbl(gHold, "Label_PredoplKientDK", "Аванс / Бонус"), row, 0);
    gf->addWidget(Edt(gHold, "CalcEdit_PredoplKientDK"), row++, 1);
    gf->addWidget(Lbl(gHold, "Label_FotoKientDK", "Фото"), row, 0);
    gf->addLayout(Row({Edt(gHold, "Edit_FotoKientDK"), Btn(gHold, "Button_FotoKientDK", "Файл")}, false), row++, 1);
    auto* photo = Make<QLabel>(gHold, "Image_B");
    photo->setFixedSize(120, 150);
    photo->setFrameShape(QFrame::Box);
    photo->setAlignment(Qt::AlignCenter);
    auto* noPhoto = Make<QLabel>(gHold, "Image_NotFoto_B");
    noPhoto->setFixedSize(120, 150);
    noPhoto->setFrameShape(QFrame::Box);
    noPhoto->setAlignment(Qt::AlignCenter);
    noPhoto->setText(QStringLiteral("?"));
    photo->hide();
    auto* hp = new QHBoxLayout;
    hp->addLayout(gf, 1);
    auto* vph = new QVBoxLayout;
    vph->addWidget(photo);
    vph->addWidget(noPhoto);
    vph->addLayout(Row({Chk(gHold, "Check_VklKamera", "Камера"), Btn(gHold, "Button_FotoSKam", "[o]")}));
    vph->addStretch(1);
    hp->addLayout(vph);
    vh->addLayout(hp);
    vh->addLayout(Row({Btn(gHold, "Button_AddKlientDK", "Добавить"), Btn(gHold, "Button_RedKlientDK", "Редактировать"),
                       Btn(gHold, "Button_UdalKlientDK", "Удалить"), Btn(gHold, "Button_PoiskDK", "Поиск"),
                       Btn(gHold, "Button_SpisDK", "Список"), Btn(gHold, "Button_OtchetDK", " Отчёт")}));
    col[1]->addWidget(gHold);
    if (auto* t = b->findChild<QPushButton*>(QStringLiteral("Button_TestEmailDK")))
        t->setToolTip(Ru(" Тест E-mail "));
    if (auto* t = b->findChild<QPushButton*>(QStringLiteral("Button_FotoSKam")))
        t->setToolTip(Ru(" Сделать фото "));
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// "Администратор"

void SettingsPages::BuildAdmin(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gPw = Group(b);
    auto* gp = new QGridLayout(gPw);
    gp->addWidget(Lbl(gPw, "LabelParolO", "Не более 20 символов"), 0, 1);
    const char* pw[][3] = {{"CheckBox_ParolN", "Использовать пароль для входа в режим Настроек", "PasEdit_ParolN"},
                           {"CheckBox_ParolZ", "Использовать пароль для входа в режим Закрытия кассы", "PasEdit_ParolZ"},
                           {"CheckBox_ParolZakDen", "Использовать пароль для Закрытия дня, очистки кассы и истории",
                            "Password_ParolZakDen"},
                           {"CheckBox_ParolZapIgr", "Использовать пароль для запуска игры", "Password_ParolZapIgr"},
                           {"CheckBox_ParolZakProg", "Использовать пароль для закрытия программы", "Password_ParolZakProg"}};
    for (int i = 0; i < 5; ++i) {
        gp->addWidget(Chk(gPw, pw[i][0], pw[i][1]), i + 1, 0);
        auto* e = Pwd(gPw, pw[i][2]);
        e->setMaximumWidth(120);
        gp->addWidget(e, i + 1, 1);
    }
    gp->addWidget(Chk(gPw, "CheckBox_IspPaswPK", "Использовать пластиковые карточки для идентификации персонала"), 6, 0, 1, 2);
    col[0]->addWidget(gPw);

    auto* gStaff = Group(b);
    auto* vs = new QVBoxLayout(gStaff);
    auto* panel = Group(gStaff, "Panel_IspDanAdm", "Использовать доступ в режим Игровое окно по паролю");
    panel->setCheckable(true);
    auto* vp = new QVBoxLayout(panel);
    vp->addLayout(Row({Chk(panel, "Check_AutVihRP", "Автоматически выходить через"), Spn(panel, "SpinEdit_AutVihRPI"),
                       Lbl(panel, "Label_AutVihRP", "секунд")}));
    vs->addWidget(panel);
    auto* staff = List(gStaff, "ListView4", {Ru("№"), Ru("ФИО"), Ru("Пароль")});
    staff->setMinimumHeight(110);
    staff->setMaximumHeight(160);
    vs->addWidget(staff);
    auto* fio = Edt(gStaff, "Edit_FIO");
    auto* par = Edt(gStaff, "Edit_IspCvOfPar");
    par->setMaximumWidth(140);
    vs->addLayout(Row({Lbl(gStaff, "Label_FIOAdm", "ФИО"), fio, par}, false));
    vs->addLayout(Row({Btn(gStaff, "Button_Adm_Dobav", "Добавить"), Btn(gStaff, "Button_Adm_Korrk", "Редактировать"),
                       Btn(gStaff, "Button_Adm_Udal", "Удалить")}));
    col[0]->addWidget(gStaff);
    auto* gRange = Group(b);
    auto* vg = new QVBoxLayout(gRange);
    vg->addWidget(Chk(gRange, "CheckBox_DiapVrem",
                      "Спрашивать диапазон времени перед выводом Истории заказов и Закрытия кассы"));
    col[0]->addWidget(gRange);

    auto* gCash = Group(b);
    auto* vc = new QVBoxLayout(gCash);
    vc->addWidget(Chk(gCash, "CheckBox_RazrIzyt_Deneg", "Разрешить изымать и вносить денежные средства в кассу"));
    vc->addWidget(Chk(gCash, "CheckBox_ZaprZakPustKas", "Запретить закрывать пустую кассу"));
    vc->addWidget(Chk(gCash, "Check_DelatZKpriViklPC", "Производить закрытие кассы при выключении аттракциона"));
    vc->addLayout(Row({Lbl(gCash, "Label_ZK", "Формировать Закрытие Кассы в"), Rad(gCash, "RadioBox_ZK1", "Microsoft Excel"),
                       Rad(gCash, "RadioBox_ZK2", "FastReport")}));
    vc->addLayout(Row({Edt(gCash, "EditF_ZK"), Btn(gCash, "Button_Fail_ZK", "Файл"),
                       Btn(gCash, "Button_Disin_ZK", "Дизайнер Закрытия Кассы")}, false));
    auto* pokZD = Make<QDateEdit>(gCash, "DateEdit_PokZD");
    pokZD->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    pokZD->setCalendarPopup(true);
    vc->addLayout(Row({Lbl(gCash, "Label175", "Показать отчёт закрытия дня от"), pokZD,
                       Btn(gCash, "Button_PokZD", "Показать")}));
    auto* font = Make<QFontComboBox>(gCash, "FontComboBox_ShriftOtch");
    vc->addLayout(Row({Lbl(gCash, "Label198", "Шрифт для печати отчётов"), font}));
    vc->addLayout(Row({Btn(gCash, "Button_PrinterOtchet", "Выбор принтера")}));

    auto* gLog = Group(b);
    auto* vl = new QVBoxLayout(gLog);
    vl->addLayout(Row({Chk(gLog, "CheckBox_IstorZakz", "Вести историю оплаченных игр"),
                       Lbl(gLog, "Label187", "Хранить не более, дней"), Spn(gLog, "SpinEdit_IstorZakz")}));
    vl->addLayout(Row({Chk(gLog, "CheckBox_VestiLog", "Производить логирование"),
                       Lbl(gLog, "Label_VestiLog", "Хранить не более, дней"), Spn(gLog, "SpinEdit_VestiLogD")}));
    vl->addWidget(Chk(gLog, "CheckBox_LogSvoi", "Показывать только свои логи"));
    col[1]->addWidget(gLog);

    auto* gFoto = Group(b);
    auto* gfl = new QGridLayout(gFoto);
    gfl->addWidget(Chk(gFoto, "CheckBox_VestiFotoLog", "Производить фото-логирование"), 0, 0, 1, 3);
    gfl->addLayout(Row({Rad(gFoto, "RadioBox_FotoLog0", "по действию"), Rad(gFoto, "RadioBox_FotoLog1", "по движению")}),
                   1, 0, 1, 3);
    gfl->addWidget(Lbl(gFoto, "Label_FotoLogTimer", "Проверка камеры каждые"), 2, 0);
    gfl->addLayout(Row({Spn(gFoto, "SpinEdit_FotoLogTimer"), Lbl(gFoto, "Label_FotoLogTimer2", "секунд")}), 2, 1, 1, 2);
    gfl->addWidget(Lbl(gFoto, "Label_FotoLogChustv", "Чувствительность движения"), 3, 0);
    auto* sens = Make<QSlider>(gFoto, "TrackEdit_FotoLogChustv");
    sens->setOrientation(Qt::Horizontal);
    const app::SettingRange* sr = app::FindSettingRange(u"TrackEdit_FotoLogChustv");
    sens->setRange(sr->min, sr->max);
    sens->setSingleStep(sr->step);
    sens->setPageStep(sr->step * 10);
    auto* sensValue = Make<QLabel>(gFoto, nullptr);
    sensValue->setMinimumWidth(50);
    connect(sens, &QSlider::valueChanged, sensValue, [sensValue, sens, sr](int v) {
        const int snapped = sr->min + (v - sr->min) / sr->step * sr->step;
        if (snapped != v)
            sens->setValue(snapped);
        sensValue->setNum(snapped);
    });
    gfl->addWidget(sens, 3, 1);
    gfl->addWidget(sensValue, 3, 2);
    gfl->addWidget(Lbl(gFoto, "Label_FotoLogKamera", "Камера"), 4, 0);
    gfl->addWidget(Make<QComboBox>(gFoto, "ComboBox_FotoLogKamera"), 4, 1, 1, 2);
    gfl->addWidget(Lbl(gFoto, "Label_FotoLogMesto", "Место хранение фото"), 5, 0);
    gfl->addLayout(Row({Edt(gFoto, "Edit_FotoLogMesto"), Btn(gFoto, "Button_FotoLogMesto", "Место"),
                        Btn(gFoto, "Button_PokFotoLog", "Показать")}, false),
                   5, 1, 1, 2);
    col[1]->addWidget(gFoto);

    auto* gMail = Group(b);
    auto* vm = new QVBoxLayout(gMail);
    vm->addLayout(Row({Lbl(gMail, "Label_OtprMail", "Отправлять E-mail"), Edt(gMail, "Edit_OtprMail")}, false));
    vm->addWidget(Chk(gMail, "Check_OtprMailZP", "при запуске программы"));
    vm->addWidget(Chk(gMail, "Check_OtprMailZI", "при запуске игры"));
    vm->addWidget(Chk(gMail, "CheckBox_OtprOtchMail", "отчёт о закрытии кассы"));
    col[1]->addWidget(gMail);
    col[1]->addWidget(gCash);
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// "База Данных"

void SettingsPages::BuildDatabase(QWidget* tab)
{
    QList<QVBoxLayout*> col;
    QWidget* b = PageBody(tab, col, 2);

    auto* gMode = Group(b);
    auto* vm = new QGridLayout(gMode);
    vm->addLayout(Row({Lbl(gMode, "Label_IspBD", "Использовать Базу Данных:"), Rad(gMode, "RadioBox_Local", "локальную"),
                       Rad(gMode, "RadioBox_Seti", "серверную")}),
                  0, 0, 1, 3);
    vm->addWidget(Lbl(gMode, "Label_IPServer", "IP/имя сервера"), 1, 0);
    vm->addWidget(Edt(gMode, "Edit_IPServer"), 1, 1);
    vm->addLayout(Row({Lbl(gMode, "Label_Portt", "Порт"), Spn(gMode, "SpinEdit_Portt")}), 1, 2);
    vm->addWidget(Edt(gMode, "Edit_FileBD"), 2, 0, 1, 2);
    vm->addWidget(Btn(gMode, "Button_FileBD", "Файл"), 2, 2, Qt::AlignLeft);
    vm->addLayout(Row({Btn(gMode, "Button_ProvSoed", "Проверить соединение")}), 3, 0, 1, 3);
    col[0]->addWidget(gMode);

    auto* gOpt = Group(b);
    auto* vo = new QVBoxLayout(gOpt);
    vo->addWidget(Chk(gOpt, "CheckBox_ZaprRabProg", "Запретить работу в программе, если нет связи с сервером"));
    vo->addWidget(Chk(gOpt, "CheckBox_FotoBD", "Брать фото только из Базы Данных"));
    vo->addWidget(Chk(gOpt, "Check_RabAntiKafe", "Переносить оплату игр на Kirvo 2.15 (Антикафе)"));
    vo->addLayout(Row({Lbl(gOpt, "Label_PoluSoob", "Получать сообщения в виде"), Rad(gOpt, "RadioBox_PoluSoob1", "сообщения"),
                       Rad(gOpt, "RadioBox_PoluSoob2", "всплывающегося окна")}));
    auto* clear = Make<QDateEdit>(gOpt, "DateEdit_ClearBD");
    clear->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    clear->setMinimumDate(QDate(1899, 12, 30));
    clear->setSpecialValueText(QStringLiteral(" "));
    clear->setDate(clear->minimumDate());
    clear->setCalendarPopup(true);
    vo->addLayout(Row({Lbl(gOpt, "Label_ClearBD", "Очистить данные о заказах до"), clear,
                       Btn(gOpt, "Button_ClearBD", "Очистить")}));
    col[0]->addWidget(gOpt);

    auto* gList = Group(b, "ExPanel_BD", "Список заведений");
    auto* vl = new QVBoxLayout(gList);
    auto* bd = List(gList, "ListView_BD",
                    {Ru("Название предприятия"), Ru("Название заведения / зала"), Ru("ИНН"), Ru("Адрес заведения")});
    bd->setMinimumHeight(160);
    vl->addWidget(bd);
    auto* ge = new QGridLayout;
    const char* est[] = {"Edit_PREDPR", "Edit_ZAVED", "Edit_INN", "Edit_ADR"};
    for (int i = 0; i < 4; ++i)
        ge->addWidget(Edt(gList, est[i]), i / 2, i % 2);
    vl->addLayout(ge);
    vl->addLayout(Row({Btn(gList, "Button_DB_Dobav", "Добавить"), Btn(gList, "Button_DB_Korrk", "Редактировать"),
                       Btn(gList, "Button_DB_Udal", "Удалить"), Btn(gList, "Button_DB_Smen", "Сменить")}));
    col[1]->addWidget(gList);
    EndColumns(col);
}

// ---------------------------------------------------------------------------
// Binding through the field table.

void SettingsPages::Bind()
{
    QHash<QString, const RadioGroupDesc*> radioGroups;
    for (const RadioGroupDesc& g : RadioGroups())
        radioGroups.insert(QString::fromLatin1(g.setting), &g);
    for (const FieldDesc& d : records::SettingsFields()) {
        if (d.role != records::FieldRole::Setting || d.page == '-' || HeldSetting(d.name))
            continue;
        const QString name = QString::fromLatin1(d.name);
        Binding b;
        b.field = &d;
        if (const RadioGroupDesc* g = radioGroups.value(name)) {
            b.group = new QButtonGroup(this);
            for (const RadioButtonValue& v : g->buttons) {
                auto* r = tabs_->findChild<QRadioButton*>(QString::fromLatin1(v.button));
                if (!r)
                    continue;
                b.radios.append({r, v.value});
                b.group->addButton(r, v.value);
            }
            if (b.radios.size() != g->buttons.size())
                continue;
        } else {
            b.widget = Control(QString::fromLatin1(ControlNameOf(d.name)));
            if (!b.widget)
                continue;
        }
        bindings_->append(b);
    }
}

QStringList SettingsPages::UnboundSettings() const
{
    QSet<const FieldDesc*> bound;
    for (const Binding& b : *bindings_)
        bound.insert(b.field);
    QStringList r;
    for (const FieldDesc& d : records::SettingsFields())
        if (d.role == records::FieldRole::Setting && d.page != '-' && !HeldSetting(d.name) && !bound.contains(&d))
            r << QString::fromLatin1(d.name);
    return r;
}

void SettingsPages::ShowValues(const Settings& s)
{
    for (const Binding& b : *bindings_) {
        const records::FieldValue v = b.field->get(s);
        if (b.group) {
            // A stored value without a button checks none.
            b.group->setExclusive(false);
            for (const auto& [r, value] : b.radios)
                r->setChecked(value == v.i);
            b.group->setExclusive(true);
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            c->setChecked(v.i != 0);
        } else if (auto* g = qobject_cast<QGroupBox*>(b.widget)) {
            g->setChecked(v.i != 0);
        } else if (auto* sp = qobject_cast<QSpinBox*>(b.widget)) {
            sp->setValue(int(v.i));
        } else if (auto* sl = qobject_cast<QAbstractSlider*>(b.widget)) {
            sl->setValue(int(v.i));
        } else if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            e->setText(v.s);
            e->setCursorPosition(0);
        } else if (auto* fc = qobject_cast<QFontComboBox*>(b.widget)) {
            fc->setCurrentIndex(v.i >= 0 && v.i < fc->count() ? int(v.i) : -1);
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            if (b.field->code == records::FieldCode::Text)
                cb->setCurrentIndex(v.s.isEmpty() ? -1 : cb->findText(v.s));
            else
                cb->setCurrentIndex(cb->findData(int(v.i)));
        } else if (auto* pb = qobject_cast<QPushButton*>(b.widget)) {
            // A colour button.
            pb->setProperty("kirvoColor", int(v.i));
            const QColor c = FromBgr(int32_t(v.i));
            pb->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                                  .arg(c.name(), qGray(c.rgb()) > 110 ? QStringLiteral("black") : QStringLiteral("white")));
        }
    }
}

void SettingsPages::ReadValues(Settings& s) const
{
    for (const Binding& b : *bindings_) {
        records::FieldValue v = b.field->get(s);
        if (b.group) {
            for (const auto& [r, value] : b.radios)
                if (r->isChecked())
                    v.i = value;
        } else if (auto* c = qobject_cast<QCheckBox*>(b.widget)) {
            v.i = c->isChecked() ? 1 : 0;
        } else if (auto* g = qobject_cast<QGroupBox*>(b.widget)) {
            v.i = g->isChecked() ? 1 : 0;
        } else if (auto* sp = qobject_cast<QSpinBox*>(b.widget)) {
            v.i = sp->value();
        } else if (auto* sl = qobject_cast<QAbstractSlider*>(b.widget)) {
            v.i = sl->value();
        } else if (auto* e = qobject_cast<QLineEdit*>(b.widget)) {
            v.s = e->text();
        } else if (auto* fc = qobject_cast<QFontComboBox*>(b.widget)) {
            v.i = fc->currentIndex();
        } else if (auto* cb = qobject_cast<QComboBox*>(b.widget)) {
            if (b.field->code == records::FieldCode::Text)
                v.s = cb->currentIndex() < 0 ? QString() : cb->currentText();
            else if (cb->currentIndex() >= 0)
                v.i = cb->currentData().toInt();
        } else if (auto* pb = qobject_cast<QPushButton*>(b.widget)) {
            v.i = pb->property("kirvoColor").toInt();
        }
        b.field->set(s, v);
    }
    // The held values: fonts and printers as chosen, the column widths of
    // the card holder list as they are now.
    s.FontUpper = held_.FontUpper;
    s.FontLower = held_.FontLower;
    s.ReportPrinter = held_.ReportPrinter;
    s.ReceiptPrinter = held_.ReceiptPrinter;
    if (auto* dk = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK")))
        for (int i = 0; i < records::kListViewDKColumns; ++i)
            s.ListView_DK_Widths[size_t(i)] = dk->header()->sectionSize(i);
}

Settings SettingsPages::PageValues() const
{
    Settings s = station_.Settings;
    ReadValues(s);
    return s;
}

// ---------------------------------------------------------------------------
// Filling and applying.

void FitColumnsToCaptions(QHeaderView* header)
{
    if (!header)
        return;
    for (int i = 0; i < header->count(); ++i) {
        // A column of width 0 is one the operator has closed.
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const int wanted = header->sectionSizeHint(i);
        if (header->sectionSize(i) < wanted)
            header->resizeSection(i, wanted);
    }
}

void SettingsPages::FillSettingsPage()
{
    const Settings& s = station_.Settings;
    held_ = s;
    FillCameras();
    ShowValues(s);
    // Staff access shows ticked only with staff to identify.
    if (auto* p = tabs_->findChild<QGroupBox*>(QStringLiteral("Panel_IspDanAdm")))
        p->setChecked(s.Panel_IspDanAdm && !s.StaffList.isEmpty());
    rememberedVestiLog_ = s.CheckBox_VestiLog != 0;
    ShowFontButton("Button_FonVDv", s.FontUpper);
    ShowFontButton("Button_FonVDn", s.FontLower);
    for (const char* n : {"Button_PrinterChek", "Button_PrinterOtchet"})
        if (auto* pb = tabs_->findChild<QPushButton*>(QString::fromLatin1(n)))
            pb->setToolTip(qstrcmp(n, "Button_PrinterChek") == 0 ? s.ReceiptPrinter : s.ReportPrinter);
    if (auto* dk = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK"))) {
        for (int i = 0; i < records::kListViewDKColumns; ++i)
            if (s.ListView_DK_Widths[size_t(i)] > 0)
                dk->header()->resizeSection(i, s.ListView_DK_Widths[size_t(i)]);
        FitColumnsToCaptions(dk->header());
    }
    // The day of the last day closing; the closings arrive with the cash
    // desk, until then today.
    if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_PokZD")))
        d->setDate(QDate::currentDate());
    FillLists();
    FillEstablishments();
    UpdateEnabling();
}

bool SettingsPages::ApplySettingsPage()
{
    Settings page = station_.Settings;
    ReadValues(page);
    env_.dialogs = station_.dialogs;
    env_.dataFolder = station_.DataFolder;
    env_.db = station_.Db;
    env_.dbSettings = dbSettings_;
    lastResult_ = app::ApplySettingsPage(station_.Settings, page, rememberedVestiLog_, env_);
    if (lastResult_.endProgram) {
        emit endProgramRequested();
        return false;
    }
    if (!lastResult_.applied) {
        if (lastResult_.tabIndex >= 0)
            tabs_->setCurrentIndex(lastResult_.tabIndex);
        if (QWidget* w = Control(lastResult_.focusField))
            w->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Show what the rules made of the values (fallbacks, digits, cleaning).
    FillSettingsPage();
    emit applied(lastResult_);
    return true;
}

void SettingsPages::ShowFontButton(const char* name, const records::TFon& f)
{
    auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        return;
    b->setToolTip(QStringLiteral("%1, %2").arg(f.Na.isEmpty() ? QStringLiteral("-") : f.Na).arg(f.Si));
}

void SettingsPages::FillCameras()
{
    auto* cb = tabs_->findChild<QComboBox*>(QStringLiteral("ComboBox_FotoLogKamera"));
    if (!cb)
        return;
    cb->clear();
    if (cameraLister_)
        cb->addItems(cameraLister_());
}

void SettingsPages::FillLists()
{
    const Settings& s = station_.Settings;
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_DKS"))) {
        t->clear();
        QList<QTreeWidgetItem*> items;
        for (const records::AListNarSkid& n : s.NarSkidList)
            items << new QTreeWidgetItem({money::FormatMoney(n.Summa), QString::number(n.Skidka)});
        t->addTopLevelItems(items);
    }
    if (auto* t = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK")))
        if (auto* m = dynamic_cast<CardHolderModel*>(t->model()))
            m->Reset();
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView4"))) {
        t->clear();
        QList<QTreeWidgetItem*> items;
        int no = 0;
        for (const records::AListAdm& a : s.StaffList)
            items << new QTreeWidgetItem({QString::number(++no), a.Naim, app::MaskedPassword(a.Parol)});
        t->addTopLevelItems(items);
    }
}

void SettingsPages::FillEstablishments()
{
    auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD"));
    if (!t)
        return;
    t->clear();
    if (!station_.Db)
        return;
    for (const db::AListZav& z : station_.Db->establishments()) {
        auto* it = new QTreeWidgetItem({z.PREDPR, z.ZAVED, z.INN, z.ADR});
        it->setData(0, Qt::UserRole, z.ID);
        t->addTopLevelItem(it);
        if (z.ID == station_.Settings.CurrentEstablishmentID)
            t->setCurrentItem(it);
    }
}

// ---------------------------------------------------------------------------
// Enable couplings.

void SettingsPages::UpdateEnabling()
{
    auto on = [this](const char* name) {
        QWidget* w = Control(QString::fromLatin1(name));
        if (auto* c = qobject_cast<QAbstractButton*>(w))
            return c->isChecked();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->isChecked();
        return false;
    };
    auto enable = [this](std::initializer_list<const char*> names, bool e) {
        for (const char* n : names)
            if (QWidget* w = Control(QString::fromLatin1(n)))
                w->setEnabled(e);
    };

    // Boxes with their companion controls.
    enable({"SpinEdit_Kol_Schet"}, on("Check_Kol_SchetB"));
    enable({"SpinEdit_NNomCheta"}, on("CheckBox_NNomChetaB"));
    enable({"Spin_KolDnNewI", "Label_KolDnNew"}, on("Check_KolDnNew"));
    enable({"Spin_KolHitI"}, on("Check_KolHit"));
    enable({"PasEdit_ParolN"}, on("CheckBox_ParolN"));
    enable({"PasEdit_ParolZ"}, on("CheckBox_ParolZ"));
    enable({"Password_ParolZapIgr"}, on("CheckBox_ParolZapIgr"));
    enable({"Password_ParolZakProg"}, on("CheckBox_ParolZakProg"));
    enable({"Password_ParolZakDen"}, on("CheckBox_ParolZakDen"));
    enable({"Button_Disin_ZK", "EditF_ZK", "Button_Fail_ZK"}, on("RadioBox_ZK2"));
    enable({"Edit_IspFonIzobrS", "Button_IspFonIzobr", "Check_IspFonIzobrR", "Check_IspFonIzobrM"},
           on("Check_IspFonIzobr"));
    enable({"Edit_PapFonMuzk", "Button_PapFonMuzk"}, on("Check_IspFonMuzk"));
    enable({"Button_ProizZVn", "Edit_ProizZVs", "Button_ProizZVm"}, on("Check_ProizZV"));
    // Automatic exit: identification and automatic exit both on (the panel
    // itself disables its contents when it is not ticked).
    enable({"SpinEdit_AutVihRPI", "Label_AutVihRP"}, on("Panel_IspDanAdm") && on("Check_AutVihRP"));

    // Payment timing: play only with a card needs cards and payment before
    // the game; the advance rule needs that box enabled and on.
    const bool cards = on("CheckBox_IspDK");
    const bool igrpoDK = cards && on("Radio_ProizvOpl1");
    enable({"Check_IgrpoDK"}, igrpoDK);
    enable({"Check_ZapIgrMenAvans"}, igrpoDK && on("Check_IgrpoDK"));

    // The card tab: everything but its first box follows it.
    if (QWidget* tab = tabs_->findChild<QWidget*>(QStringLiteral("TabSheet_NDK")))
        for (QWidget* w : tab->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName() == u"CheckBox_IspDK")
                continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLabel*>(w))
                w->setEnabled(cards);
        }
    const bool progressive = cards && on("RadioBox_SkidDK2");
    enable({"Button_SbrosNarDK", "Calc_SkidNarDK1", "SpinEdit_SkidNarDK2", "ListView_DKS", "Button_AddNarSkidDK",
            "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "CheckBox_SbosAutoNarDK"},
           progressive);
    enable({"RadioBox_SbosNarDK1", "RadioBox_SbosNarDK2"}, progressive && on("CheckBox_SbosAutoNarDK"));
    enable({"Button_FotoSKam"}, cards && on("Check_VklKamera"));

    // The database page.
    const bool seti = on("RadioBox_Seti");
    enable({"Button_DB_Dobav", "Button_DB_Korrk", "Button_DB_Udal", "Button_DB_Smen", "Edit_PREDPR", "Edit_ZAVED",
            "ExPanel_BD", "CheckBox_ZaprRabProg", "Label_PoluSoob", "RadioBox_PoluSoob1", "RadioBox_PoluSoob2",
            "Label_IPServer", "Edit_IPServer", "Label_Portt", "SpinEdit_Portt", "Button_ProvSoed", "CheckBox_FotoBD",
            "Label_ClearBD", "DateEdit_ClearBD", "Button_FileBD", "Edit_FileBD", "CheckBox_LogSvoi"},
           seti);
    enable({"Check_RabAntiKafe", "CheckBox_EdinBDDK"}, seti && cards);
    UpdateClearBD();

    // The photo log.
    const bool logging = on("CheckBox_VestiLog");
    const bool fotoLog = logging && on("CheckBox_VestiFotoLog");
    const bool motion = fotoLog && on("RadioBox_FotoLog1");
    enable({"CheckBox_VestiFotoLog", "Label_FotoLogKamera", "ComboBox_FotoLogKamera", "Label_FotoLogMesto",
            "Edit_FotoLogMesto", "Button_FotoLogMesto", "Button_PokFotoLog"},
           logging);
    enable({"RadioBox_FotoLog0", "RadioBox_FotoLog1"}, fotoLog);
    enable({"Label_FotoLogTimer", "SpinEdit_FotoLogTimer", "Label_FotoLogTimer2", "Label_FotoLogChustv",
            "TrackEdit_FotoLogChustv"},
           motion);

    // Buttons whose actions arrive with their own subsystems.
    enable({"Button_NastrVideoIgru", "Button_ProizZVn", "Button_PayCARD", "Button_NastrDriver", "Button_PokZD", "Button_TestEmailDK", "Button_FotoSKam", "Check_VklKamera",
            "Button_AddNarSkidDK", "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "Button_SbrosNarDK",
            "Button_AddKlientDK", "Button_RedKlientDK", "Button_UdalKlientDK", "Button_PoiskDK", "Button_SpisDK",
            "Button_OtchetDK", "Button_FotoKientDK"},
           false);
}

void SettingsPages::UpdateClearBD()
{
    // The clearing itself is not part of this program; the button only
    // shows whether the date would be accepted. The lowest date of the field
    // stands for an empty field.
    auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_ClearBD"));
    if (!d)
        return;
    std::optional<double> day;
    if (d->date().isValid() && d->date() > d->minimumDate())
        day = ToDayNumber(d->date());
    const bool allowed = d->isEnabled() && db::ClearBDAllowed(day, ServerNow());
    d->setProperty("kirvoClearAllowed", allowed);
    if (QWidget* b = Control(QStringLiteral("Button_ClearBD")))
        b->setEnabled(allowed);
}

// ---------------------------------------------------------------------------
// Buttons and choices.

void SettingsPages::Connect()
{
    // Every box, radio button and panel that others depend on.
    for (QAbstractButton* b : tabs_->findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            connect(b, &QAbstractButton::toggled, this, &SettingsPages::UpdateEnabling);
    for (QGroupBox* g : tabs_->findChildren<QGroupBox*>())
        if (g->isCheckable())
            connect(g, &QGroupBox::toggled, this, &SettingsPages::UpdateEnabling);
    if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_ClearBD")))
        connect(d, &QDateEdit::dateChanged, this, &SettingsPages::UpdateClearBD);

    auto onClick = [this](const char* name, auto fn) {
        if (auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, fn);
    };
    // Test e-mail: the mail settings the pages hold now, to the address typed
    // in the card holder's e-mail field. Incomplete settings switch the
    // played-game mail off and send nothing. The button waits for the result.
    onClick("Button_TestEmailDK", [this] {
        auto* button = tabs_->findChild<QPushButton*>(QStringLiteral("Button_TestEmailDK"));
        auto* field = tabs_->findChild<QLineEdit*>(QStringLiteral("Edit_EmailKientDK"));
        records::Settings values = PageValues();
        for (QString* t : {&values.Edit_PNLogin, &values.PasswordEdit_PNParol, &values.Edit_PNEmail, &values.Edit_PNHost})
            *t = t->trimmed();
        if (!net::MailSettingsComplete(values)) {
            station_.Settings.Check_OtprEmailVV = 0;
            if (auto* box = tabs_->findChild<QCheckBox*>(QStringLiteral("Check_OtprEmailVV")))
                box->setChecked(false);
            return;
        }
        const std::optional<net::MailNotice> n = net::TestMail(values, field ? field->text() : QString());
        if (!n || !sendTestMail)
            return;
        if (button)
            button->setEnabled(false);
        sendTestMail(values, *n, [button = QPointer<QPushButton>(button)](bool) {
            if (button)
                button->setEnabled(true);
        });
    });
    onClick("Button_lang", [this] { ChooseFile("Edit_lang", GetTextN(280), QStringLiteral("Language (*.lng);;All files (*)")); });
    onClick("Button_Fail_Chek",
            [this] { ChooseFile("EditF_Chek", GetTextN(281), QStringLiteral("Report template (*.xml);;All files (*)")); });
    onClick("Button_Fail_ZK",
            [this] { ChooseFile("EditF_ZK", GetTextN(1067), QStringLiteral("Report template (*.xml);;All files (*)")); });
    // The template designers edit the file the setting names (or the
    // built-in layout) and give back the setting to store.
    auto designer = [this](const char* edit, const char* builtIn) {
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(edit));
        if (!e)
            return;
        // The receipt designer previews a sample order with the station's
        // settings, so its check knows the receipt's variables and lines.
        report::Report sample;
        const records::AListOplIIgri order = report::SampleReceiptOrder(ServerNow());
        report::ReceiptDataSet lines(order);
        if (QLatin1String(builtIn) == QLatin1String(report::kReceiptReport)) {
            report::LoadBuiltInReport(QString::fromLatin1(builtIn), sample);
            report::SetReceiptVariables(sample, order, station_.Settings);
            sample.setDataSet(QString::fromLatin1(report::kReceiptDataSet), &lines);
        }
        ReportDesigner d(sample, e->text(), station_.DataFolder, QString::fromLatin1(builtIn), tabs_->window());
        d.exec();
        if (!d.savedSetting().isEmpty() && d.savedSetting() != e->text())
            e->setText(d.savedSetting());
    };
    onClick("Button_Disin_Chek", [designer] { designer("EditF_Chek", "frxReport_Chek"); });
    onClick("Button_Disin_ZK", [designer] { designer("EditF_ZK", "frxReport_ZakitKassi"); });
    onClick("Button_FileBD", [this] {
        auto* seti = tabs_->findChild<QRadioButton*>(QStringLiteral("RadioBox_Seti"));
        ChooseFile("Edit_FileBD", GetTextN(332),
                   seti && seti->isChecked() ? QStringLiteral("FireBird (*.GDB *.gdb);;All files (*)") : QString());
    });
    onClick("Button_IspFonIzobr", [this] {
        ChooseFile("Edit_IspFonIzobrS", GetTextN(1351), QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png);;All files (*)"));
    });
    onClick("Button_FotoPriv", [this] {
        ChooseFile("Edit_FotoPriv", GetTextN(1351), QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png);;All files (*)"));
    });
    onClick("Button_PapFonMuzk", [this] { ChooseFolder("Edit_PapFonMuzk", GetTextN(1352)); });
    onClick("Button_ZapReklVideo", [this] { ChooseFolder("Edit_ZapReklVideoS", GetTextN(1346)); });
    onClick("Button_ProizZVm", [this] { ChooseFolder("Edit_ProizZVs", GetTextN(1346)); });
    onClick("Button_FotoLogMesto", [this] { ChooseFolder("Edit_FotoLogMesto", GetTextN(1104)); });
    onClick("Button_FonVDv", [this] { ChooseFont(true); });
    onClick("Button_FonVDn", [this] { ChooseFont(false); });
    onClick("Color_FonVDv", [this] { ChooseColor("Color_FonVDv"); });
    onClick("Color_FonVDn", [this] { ChooseColor("Color_FonVDn"); });
    onClick("Button_PrinterChek", [this] { ChoosePrinter(true); });
    onClick("Button_PrinterOtchet", [this] { ChoosePrinter(false); });
    onClick("Button_ProvSoed", [this] { TestConnection(); });
    onClick("Button_DB_Smen", [this] { SwitchEstablishment(); });
    onClick("Button_DB_Dobav", [this] { CheckEstablishment(); });
    onClick("Button_DB_Korrk", [this] { CheckEstablishment(); });
    onClick("Button_DB_Udal", [this] { app::DeleteEstablishment(saveSettings_, station_.Db); });
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD")))
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this, t](QTreeWidgetItem* it) {
            t->setCurrentItem(it);
            SwitchEstablishment();
        });
    onClick("Button_PokFotoLog", [this] { ShowPhotoLog(); });

    // Rows put their values into the edit fields.
    auto rowToEdits = [this](const char* list, std::initializer_list<QPair<int, const char*>> map) {
        auto* t = tabs_->findChild<QTreeWidget*>(QString::fromLatin1(list));
        if (!t)
            return;
        QList<QPair<int, QString>> m;
        for (const auto& p : map)
            m.append({p.first, QString::fromLatin1(p.second)});
        connect(t, &QTreeWidget::currentItemChanged, this, [this, m](QTreeWidgetItem* it) {
            if (!it)
                return;
            for (const auto& [col, edit] : m)
                if (auto* e = tabs_->findChild<QLineEdit*>(edit))
                    e->setText(it->text(col));
        });
    };
    rowToEdits("ListView_BD", {{0, "Edit_PREDPR"}, {1, "Edit_ZAVED"}, {2, "Edit_INN"}, {3, "Edit_ADR"}});
    // ListView4 (staff) is driven by the staff page, which never shows a password.
    rowToEdits("ListView_DKS", {{0, "Calc_SkidNarDK1"}});
    if (auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_DKS")))
        connect(t, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
            if (auto* s = tabs_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidNarDK2")); s && it)
                s->setValue(it->text(1).toInt());
        });
    if (auto* t = tabs_->findChild<QTreeView*>(QStringLiteral("ListView_DK")))
        connect(t->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& cur) {
            const int row = cur.isValid() ? cur.row() : -1;
            if (row < 0 || row >= station_.Settings.CardHolderList.size())
                return;
            const records::AListKlSkid& k = station_.Settings.CardHolderList[row];
            const QPair<const char*, QString> fields[] = {{"Edit_FIOKientDK", k.FIO},     {"Edit_AdresKientDK", k.Adres},
                                                          {"Edit_TelKientDK", k.Tel},     {"Edit_EmailKientDK", k.Email},
                                                          {"Edit_KodKientDK", k.Kod},     {"Edit_FotoKientDK", k.Foto},
                                                          {"CalcEdit_PredoplKientDK", money::FormatMoney(k.Avans)}};
            for (const auto& [name, text] : fields)
                if (auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(name)))
                    e->setText(text);
            if (auto* s = tabs_->findChild<QSpinBox*>(QStringLiteral("SpinEdit_SkidKientDK")))
                s->setValue(k.Skidka);
            if (auto* d = tabs_->findChild<QDateEdit*>(QStringLiteral("DateEdit_DRKientDK")))
                d->setDate(k.DR >= 10000 ? FromDayNumber(k.DR).date() : d->minimumDate());
        });
}

void SettingsPages::ChooseFile(const char* editName, const QString& title, const QString& filter)
{
    auto* edit = tabs_->findChild<QLineEdit*>(QString::fromLatin1(editName));
    if (!edit)
        return;
    const QString data = station_.DataFolder;
    const QString current = edit->text().trimmed();
    QString start = data;
    if (!current.isEmpty()) {
        const QFileInfo fi(current);
        start = QFileInfo(current).isAbsolute() ? current : QDir(data).filePath(fi.fileName());
    }
    const QString picked = QFileDialog::getOpenFileName(tabs_, title, start, filter);
    if (picked.isEmpty() || !QFileInfo(picked).isFile())
        return;
    const QFileInfo fi(picked);
    const bool inData = QDir::cleanPath(fi.absolutePath()).compare(QDir::cleanPath(QDir(data).absolutePath()),
                                                                   Qt::CaseInsensitive) == 0;
    edit->setText(inData ? fi.fileName() : QDir::toNativeSeparators(fi.absoluteFilePath()));
}

void SettingsPages::ChooseFolder(const char* editName, const QString& title)
{
    auto* edit = tabs_->findChild<QLineEdit*>(QString::fromLatin1(editName));
    if (!edit)
        return;
    const QString picked = QFileDialog::getExistingDirectory(tabs_, title, edit->text());
    if (!picked.isEmpty())
        edit->setText(QDir::toNativeSeparators(picked));
}

void SettingsPages::ChooseFont(bool upper)
{
    records::TFon& f = upper ? held_.FontUpper : held_.FontLower;
    QFont font(f.Na.isEmpty() ? QFont().family() : f.Na);
    if (f.Si > 0)
        font.setPointSize(f.Si);
    font.setBold(f.St.testFlag(records::FontStyle::Bold));
    font.setItalic(f.St.testFlag(records::FontStyle::Italic));
    font.setUnderline(f.St.testFlag(records::FontStyle::Underline));
    font.setStrikeOut(f.St.testFlag(records::FontStyle::StrikeOut));
    auto* button = tabs_->findChild<QPushButton*>(QString::fromLatin1(upper ? "Button_FonVDv" : "Button_FonVDn"));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, tabs_, button ? button->text() : QString());
    if (!ok)
        return;
    f.Na = chosen.family();
    f.Si = chosen.pointSize() > 0 ? chosen.pointSize() : f.Si;
    f.He = QFontMetrics(chosen).height();
    f.Pi = chosen.fixedPitch() ? records::FontPitch::Fixed : records::FontPitch::Default;
    records::FontStyles st;
    st.setFlag(records::FontStyle::Bold, chosen.bold());
    st.setFlag(records::FontStyle::Italic, chosen.italic());
    st.setFlag(records::FontStyle::Underline, chosen.underline());
    st.setFlag(records::FontStyle::StrikeOut, chosen.strikeOut());
    f.St = st;
    ShowFontButton(upper ? "Button_FonVDv" : "Button_FonVDn", f);
}

void SettingsPages::ChooseColor(const char* name)
{
    auto* b = tabs_->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        return;
    const QColor c = QColorDialog::getColor(FromBgr(b->property("kirvoColor").toInt()), tabs_, GetTextN(285));
    if (!c.isValid())
        return;
    b->setProperty("kirvoColor", ToBgr(c));
    b->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                         .arg(c.name(), qGray(c.rgb()) > 110 ? QStringLiteral("black") : QStringLiteral("white")));
}

void SettingsPages::ChoosePrinter(bool receipt)
{
    QString& name = receipt ? held_.ReceiptPrinter : held_.ReportPrinter;
    name = ::kirvo::ui::ChoosePrinter(name, tabs_);
    if (auto* pb = tabs_->findChild<QPushButton*>(QString::fromLatin1(receipt ? "Button_PrinterChek" : "Button_PrinterOtchet")))
        pb->setToolTip(name);
}

void SettingsPages::TestConnection()
{
    auto text = [this](const char* n) {
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(n));
        return e ? e->text().trimmed() : QString();
    };
    if (station_.Db) {
        station_.Db->TestConnection(text("Edit_FileBD"), text("Edit_IPServer"));
    } else if (station_.dialogs) {
        station_.dialogs->ShowMsg(GetTextN(335));
    }
}

void SettingsPages::CheckEstablishment()
{
    // The rows of ZAVED belong to the shared database; only the names are
    // checked and the settings marked changed.
    auto text = [this](const char* n) {
        auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(n));
        return e ? e->text() : QString();
    };
    if (app::CheckEstablishmentNames(text("Edit_PREDPR"), text("Edit_ZAVED"), station_.dialogs))
        emit settingsChanged();
}

void SettingsPages::SwitchEstablishment()
{
    auto* t = tabs_->findChild<QTreeWidget*>(QStringLiteral("ListView_BD"));
    if (!t || !t->currentItem() || !station_.Db)
        return;
    const int id = t->currentItem()->data(0, Qt::UserRole).toInt();
    db::AListZav row;
    row.ID = id;
    for (const db::AListZav& z : station_.Db->establishments())
        if (z.ID == id)
            row = z;
    app::SwitchEnv env;
    env.link = station_.Db;
    env.dbSettings = dbSettings_;
    env.dialogs = station_.dialogs;
    app::SwitchEstablishment(row, station_.Settings, env);
    const Settings& s = station_.Settings;
    const QPair<const char*, QString> edits[] = {{"Edit_Name_Firm", s.Edit_Name_Firm},
                                                 {"Edit_Name_Zavd", s.Edit_Name_Zavd},
                                                 {"Edit_INN_Zavd", s.Edit_INN_Zavd},
                                                 {"Edit_Adr_Zavd", s.Edit_Adr_Zavd}};
    for (const auto& [name, value] : edits)
        if (auto* e = tabs_->findChild<QLineEdit*>(QString::fromLatin1(name)))
            e->setText(value);
    FillEstablishments();
    emit settingsChanged();
}

void SettingsPages::ShowPhotoLog()
{
    auto* e = tabs_->findChild<QLineEdit*>(QStringLiteral("Edit_FotoLogMesto"));
    const QString folder = records::PhotoLogFolderFor(station_.DataFolder, e ? e->text() : QString());
    const QStringList photos = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (!photos.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(folder).filePath(photos.first())));
}

} // namespace kirvo::ui
