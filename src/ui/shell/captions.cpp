/*
 * Writes texts from the program's text store onto the window's controls by walking two tables: a
 * short one for the welcome screen and one for the main window. Each table line names a text
 * number and a maximum, fetches the text from the `CaptionPass` (`TakeKeep` for lines marked "*",
 * `Take` otherwise), and writes it to one or more targets: widgets found by object name, list
 * columns, bar items, tab captions or window properties. The text is first placed into the
 * target's format. A stopped pass ends the run at once. Controls can also carry their own text
 * source as a dynamic property; `WriteOwnTexts` rewrites all of those before the welcome table.
 * `WriteWelcomeCaptions` resets the written and skipped counters and `WriteWindowCaptions` does
 * not, so when they are called in that order the counts cover both tables.
 */
#include "ui/shell/captions.h"

#include "app/startup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace kirvo::ui {

namespace {

// One entry a line: "number/maximum" ("*" after it: the keeping fetch),
// then its targets separated by ";". A target is a kind and an object name,
// optionally "#index" (column or item) and a format in which %1 is the text
// and "_" a blank:
//   cap    the caption (text or title) of the widget
//   hint   its hint, the text with one blank on each side
//   tab    the caption of the settings tab holding the widget, centred
//   col    the header of a list column
//   ihint  the hint of an item of a tool bar or link bar
//   icap   the caption of such an item
//   prop   a property of the window for a dialog made later
// Further format marks: %T program title, %A author credit, %D version
// date, %V version caption, %I inquiry address, %R the report periods.
const char kWelcomeTable[] = R"(10/40 cap ButtonLabel_Priv1 %1_%T
11/40 hint ButtonLabel_Priv1
12/50 cap ButtonLabel_Priv2 %1%A
883/50 cap ButtonLabel_Priv3 %1_%D
)";

// One fetched text may serve several targets, and one number may appear on several lines with
// different maxima (208 with 25 and 15, 325 with 20 and 15); each such line fetches again. A
// target whose control the window lacks is counted as skipped.
const char kWindowTable[] = R"(1338/50 ihint ToolBarEx1#0
136/50 ihint ToolBarEx1#1
135/50 ihint ToolBarEx1#2
137/50 ihint ToolBarEx2#0
138/50 ihint ToolBarEx3#0
139/50 ihint ToolBarEx3#1
140/50 ihint ToolBarEx3#2
143/50* ihint LinkBar_Nastr#0
144/50* ihint LinkBar_Nastr#1
145/50* ihint LinkBar_Nastr#2
146/20 tab TabSheet_NOsn
278/30 cap LabelS_lang
171/8 cap Button_Fail_Chek; cap Button_lang; cap Button_FotoKientDK; cap Button_FotoPriv; cap Button_FileBD; cap Button_Fail_ZK; cap Button_PutEXE; cap Button_PutVideo; cap Button_IspFonIzobr
147/35 cap Label61; col ListView_BD#0
148/35 cap Label17; col ListView_BD#1
1244/40 cap Label_INN_Zavd; col ListView_BD#2
1245/40 cap Label_Adr_Zavd; col ListView_BD#3
149/30 cap Label23
150/30 cap Label3
327/35 cap Label_Rab
356/9 cap Label_NachRab
357/9 cap Label_KonRab
392/15 cap Label_RabR
1195/40 cap GroupBox_PochNastr
1196/25 cap Label_PNLogin
208/25 cap Label_PNParol
1197/25 cap Label_PNEmail
1198/25 cap Label_PNHost
321/25 cap Label_PNPort
151/80 cap CheckBox_PokPriv
155/25 cap IspolZvuk
156/30 cap PokazHint
157/35 cap CheckBox_PokPedpr
288/70 cap CheckBox_IsPanelUprvl
1333/70 cap Check_AutoZagr
538/50 cap CheckRadio_DatPoslProfIsp %1._%V
158/40 cap GroupBox_Okrug
159/40 cap RadioBox1
160/35 cap RadioBox2
161/40 cap RadioBox3
162/35 cap RadioBox4
163/40 cap RadioBox5
164/35 cap RadioBox6
1312/25 tab TabSheet_NKlient
1316/50 cap Label_RaspolIgr
1348/70 cap Check_IspFonIzobr
1349/25 cap Check_IspFonIzobrR
1350/25 cap Check_IspFonIzobrM
1332/70 cap Check_AutRasVesEkran
1317/40 cap Label_MetodOtbrVD
1324/40 cap Label_RasOknVD
1357/25 cap Check_OkontPV
1313/30 cap Label_VerhNadp
1314/30 cap Label_NizNadp
1315/20 cap Color_FonVDv _%1; cap Color_FonVDn _%1
1322/30 cap Button_FonVDv; cap Button_FonVDn
1334/70 cap Check_KolDnNew
960/15 cap Label_KolDnNew
1337/70 cap Check_KolHit
1318/70 cap Check_PokSrokuUprav
1323/70 cap Check_AutoLisIgr
325/20 cap Label_AutoLisIgr; cap Label_ZapReklVideo
1339/25 cap Radio_AutoLisIgrN0
1340/25 cap Radio_AutoLisIgrN1
292/70 cap CheckBox_IspSensor
293/50 cap CheckBox_Kursor
1006/50 cap CheckBox_EkranKL
294/55 cap LabelProzKl
1345/70 cap Check_ProizZV
97/30 cap Button_ProizZVn
481/10 cap Button_ProizZVm; cap Button_PapFonMuzk; cap Button_ZapReklVideo; cap Button_FotoLogMesto
1327/70 cap Check_IspFonMuzk
1353/70 cap Check_ZapReklVideo
1325/70 cap Check_OtklFunKlWin
1326/70 cap Check_NeOtbrPanPusk
1319/40 cap Label_ProizvOpl
1320/25 cap Radio_ProizvOpl1
1321/25 cap Radio_ProizvOpl0
1341/25 cap Radio_ProizvOpl2
1330/70 cap Check_IgrpoDK
1331/70 cap Check_ZapIgrMenAvans
853/50 cap CheckBox_IspSposOpl
1191/50 cap Check_IspPayCARD
1192/20 cap Label_KodVal
1057/30 cap Button_PayCARD; cap Button_NastrDriver
1160/80 cap Check_UvelSkidDRB
1286/30 tab TabSheet_Igri
203/20 cap Button_Igri_Dobav; cap Button_DB_Dobav; cap Button_AddNarSkidDK; cap Button_AddKlientDK; cap Button_Adm_Dobav
204/20 cap Button_Igri_Korrk; cap Button_DB_Korrk; cap Button_RedNarSkidDK; cap Button_RedKlientDK; cap Button_Adm_Korrk
1114/15* cap Button_Igri_Poisk; cap Button_PoiskDK
205/20 cap Button_Igri_Udal; cap Button_DB_Udal; cap Button_UdalNarSkidDK; cap Button_UdalKlientDK; cap Button_Adm_Udal
1110/15* cap Button_Igri_Spisok; cap Button_SpisDK
1295/20 cap Button_ZapIgru
512/20 cap Button_NastrVideoIgru; cap Button_PokVideoIgru; cap Button_PokFotoLog; cap Button_PokZD
44/25* cap Label_NameIgri; col ListView_Igri#1
1288/25* cap Label_PutEXE; col ListView_Igri#6
1289/25* cap Label_PutVideo; col ListView_Igri#7
1290/25* cap Label_VremIgr; col ListView_Igri#8
1291/25* cap Label_VremZad; col ListView_Igri#9
1292/25* cap Label_GKIgri; col ListView_Igri#14
1293/25* cap Label_StoimVrem; col ListView_Igri#10
1294/25* cap Label_StoimIgri; col ListView_Igri#11
297/25* cap Label_PrimIgri; col ListView_Igri#13
1296/35* col ListView_Igri#2
1297/35* col ListView_Igri#3
1298/35* col ListView_Igri#4
1355/35* col ListView_Igri#5
132/35* col ListView_Igri#12
165/20 tab TabSheet_NChek
1056/60 cap Check_IspFisReg
196/30 cap Button_PrinterChek; cap Button_PrinterOtchet
1328/40 cap Button_Disin_Chek
426/50 cap CheckBox_PetDanDK
186/50 cap Label_KolCopChek
1255/45 cap Check_Kol_SchetB
188/35 cap Label_NomCheta
189/80 cap CheckBox_NNomChetaB
1238/90 cap Check_NNomChetaZK
183/50 cap CheckBox_Dob_DE
184/25 cap CheckBox_PoslNadpB
477/25 tab TabSheet_NDK
430/50 cap CheckBox_IspDK
1193/90 cap Check_IspRFID
431/70 cap CheckBox_AutEntrDK
432/80 cap CheckBox_ZaprVdDK
433/80 cap CheckBox_PokDanDK
434/80 cap CheckBox_ZakrDanDK
325/15 cap Label144
435/40 cap Label145
436/20 cap RadioBox_SkidDK1
437/20 cap RadioBox_SkidDK2
438/20 cap Button_SbrosNarDK
439/55 cap CheckBox_SbosAutoNarDK
440/40 cap RadioBox_SbosNarDK1
441/40 cap RadioBox_SbosNarDK2
47/15 col ListView_DKS#0; col ListView_DK#11
1074/80 cap CheckBox_IspAutoVvodDK
443/100 cap CheckBox_EdinBDDK
1329/80 cap Check_OtprEmailVV
116/15* cap Button_OtchetDK _%1
1222/30* hint Button_TestEmailDK
1103/30 cap Check_VklKamera
1266/50* hint Button_FotoSKam
117/20 col ListView_DK#1
150/20 cap Label_FIOKientDK; col ListView_DK#2
447/20 cap Label_FotoKientDK; col ListView_DK#3
282/20 cap Label_DRKientDK; col ListView_DK#4
445/20 cap Label_AdresKientDK; col ListView_DK#5
446/20 cap Label_TelKientDK; col ListView_DK#6
448/20 cap Label_KodKientDK; col ListView_DK#8
61/15 cap Label_SkidKientDK; col ListView_DK#9; col ListView_DKS#1
1083/25 cap Label_PredoplKientDK; col ListView_DK#10
1214/30 col ListView_DK#12
449/40 col ListView_DK#13
209/20 tab TabSheet_NAdm
218/30 cap LabelParolO
420/70 cap CheckBox_ParolZ
507/85 cap CheckBox_ParolZakDen
419/70 cap CheckBox_ParolN
1359/70 cap CheckBox_ParolZapIgr
424/70 cap CheckBox_ParolZakProg
427/90 cap CheckBox_IspPaswPK
1362/70 cap Panel_IspDanAdm
150/25 cap Label_FIOAdm; col ListView4#1
833/45 cap Check_AutVihRP
325/15 cap Label_AutVihRP
208/15 col ListView4#2
1358/50 cap CheckBox_IstorZakz
537/30 cap Label187; cap Label_VestiLog
531/40 cap CheckBox_VestiLog
1098/50 cap CheckBox_VestiFotoLog
1099/30 cap RadioBox_FotoLog0
1100/30 cap RadioBox_FotoLog1
1101/30 cap Label_FotoLogTimer
325/15 cap Label_FotoLogTimer2
1102/30 cap Label_FotoLogChustv
1103/30 cap Label_FotoLogKamera
1104/30 cap Label_FotoLogMesto
532/40 cap CheckBox_LogSvoi
1024/70 cap CheckBox_RazrIzyt_Deneg
819/50 cap CheckBox_ZaprZakPustKas
1364/70 cap Check_DelatZKpriViklPC
1068/40 cap Label_ZK
1069/35 cap Button_Disin_ZK
1342/30 cap Label_OtprMail
1343/30 cap Check_OtprMailZP
1344/30 cap Check_OtprMailZI
1365/35 cap CheckBox_OtprOtchMail
511/50 cap Label175
417/40 cap Label198
326/90 cap CheckBox_DiapVrem
308/20 tab TabSheet_NBD
317/40 cap Label_IspBD
318/40 cap RadioBox_Local
319/40 cap RadioBox_Seti
349/40 cap ExPanel_BD
350/20 cap Button_DB_Smen
320/20 cap Label_IPServer
321/15 cap Label_Portt
322/30 cap Button_ProvSoed
846/80 cap CheckBox_ZaprRabProg
442/70 cap CheckBox_FotoBD
1368/70 cap Check_RabAntiKafe
365/40 cap Label_PoluSoob
360/20 cap RadioBox_PoluSoob1
361/40 cap RadioBox_PoluSoob2
328/50 cap Label_ClearBD
396/15 cap Button_ClearBD
219/70 hint Print_N
220/70 hint Print_Y
221/70 hint Podsc_Kass
496/70 hint Zakrit_Kassa
1025/70 hint Izyat_DenegSredstv
1061/70 hint Vnesen_DenegSredstv
222/70 hint Ochist_Kass
223/70 hint Ochist_Istor
224/40 icap LinkBar_Kas#0
918/50 icap LinkBar_Kas#1
919/50 icap LinkBar_Kas#2
227/50 icap LinkBar_Kas#3
1162/50 icap LinkBar_FasReport#0
1366/50 icap LinkBar_FasReport#1 %1_%R
1367/80 icap LinkBar_FasReport#2
1335/80 icap LinkBar_FasReport#3
881/50 icap LinkBar_FasReport#4
540/50 icap LinkBar_FasReport#5
208/15 prop PasswordDialog1.prompt %1:_
279/30 prop PasswordDialog1.title
284/30 prop SkinDialog.title
285/30 prop ColorDialog1.title
277/40 cap StatusPanel3 %1:_%I
287/40 cap PanelToolBar1
)";

// One parsed target: `index` stays -1 when the name has no "#", and `format` stays empty when none
// is given.
struct Target {
    QString kind;
    QString name;
    int index = -1;
    QString format;
};

Target ParseTarget(const QString& text)
{
    Target t;
    // The target is split on blanks, so a format can hold no blank; "_" stands for one. For
    // example, "col ListView_BD#2" gives kind "col", name "ListView_BD", index 2 and an empty
    // format. With fewer than two words the kind stays empty, matches no kind in `Run`, and the
    // target is counted as skipped.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return t;
    t.kind = parts[0];
    t.name = parts[1];
    const qsizetype hash = t.name.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // Text after "#" that is not a number gives index 0.
        t.index = t.name.mid(hash + 1).toInt();
        t.name.truncate(hash);
    }
    if (parts.size() > 2)
        t.format = parts[2];
    return t;
}

QString ReportPeriods()
{
    // The four period texts joined by ", ", used for the %R mark.
    return GetTextN(1140) + QStringLiteral(", ") + GetTextN(389) + QStringLiteral(", ") + GetTextN(390)
        + QStringLiteral(", ") + GetTextN(391);
}

// A format with %I (the address for inquiries) gives an empty text when
// there is no address: a label ending in a colon with nothing after it
// says nothing.
QString Format(const QString& format, const QString& text, const QString& inquiryAddress)
{
    // Without a format the text is used as it is.
    if (format.isEmpty())
        return text;
    if (format.contains(QStringLiteral("%I")) && inquiryAddress.isEmpty())
        return QString();
    QString f = format;
    // Blanks are restored before any substitution, so underscores inside the inserted title,
    // credit, version texts or fetched text stay as they are. For example, "%1._%V" with text "X"
    // gives "X. " followed by the version caption.
    f.replace(QLatin1Char('_'), QLatin1Char(' '));
    f.replace(QStringLiteral("%T"), QString::fromLatin1(app::kProgramTitle));
    f.replace(QStringLiteral("%A"), QString::fromUtf8(kAuthorCredit));
    f.replace(QStringLiteral("%D"), QString::fromUtf8(kVersionDate));
    f.replace(QStringLiteral("%V"), QString::fromUtf8(kVersionCaption));
    // The four period texts are fetched only when the format asks for them.
    if (f.contains(QStringLiteral("%R")))
        f.replace(QStringLiteral("%R"), ReportPeriods());
    // %1 is filled after the program marks, so a mark typed inside the fetched text stays literal.
    // The one exception is %I, which is filled after it.
    f.replace(QStringLiteral("%1"), text);
    // Last, so that nothing in the owner's address is taken for a mark.
    f.replace(QStringLiteral("%I"), inquiryAddress);
    return f;
}

// The items of a bar: its actions without separators, or the rows of a list.
bool SetItem(QWidget* w, int index, const QString& text, bool hint)
{
    // List and combo items are addressed by row; for any other widget the index counts only its
    // non-separator actions, so index 2 is the third real action. An index out of range writes
    // nothing and returns false.
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (index < 0 || index >= list->count())
            return false;
        if (hint)
            list->item(index)->setToolTip(text);
        else
            list->item(index)->setText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (index < 0 || index >= combo->count())
            return false;
        if (hint)
            combo->setItemData(index, text, Qt::ToolTipRole);
        else
            combo->setItemText(index, text);
        return true;
    }
    QList<QAction*> items;
    for (QAction* a : w->actions())
        if (!a->isSeparator())
            items.append(a);
    if (index < 0 || index >= items.size())
        return false;
    if (hint)
        items[index]->setToolTip(text);
    else
        items[index]->setText(text);
    return true;
}

// A writable "text" property is tried before "title" (a group box has only the latter), and the
// result of `setProperty` is returned. A widget with neither gets its window title instead. A
// non-widget with neither property is not written.
bool SetCaption(QObject* o, const QString& text)
{
    const QMetaObject* mo = o->metaObject();
    for (const char* prop : {"text", "title"}) {
        const int i = mo->indexOfProperty(prop);
        if (i >= 0 && mo->property(i).isWritable())
            return o->setProperty(prop, text);
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setWindowTitle(text);
        return true;
    }
    return false;
}

bool SetTab(QWidget* page, const QString& text)
{
    // Walks up from the widget to the nearest ancestor that is a page of a tab widget; such a
    // page's parent is the tab widget's internal stack. Levels that do not fit are passed over.
    // The tab text is centred to width 20, and the result is false when no enclosing tab is found.
    for (QWidget* w = page; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
            const int i = tabs->indexOf(w);
            if (i >= 0) {
                tabs->setTabText(i, CenterCaption(text, 20));
                return true;
            }
        }
    }
    return false;
}

bool SetColumn(QWidget* w, int column, const QString& text)
{
    // Needs an item view with a model and a column inside the model's column count. Whether the
    // header was written is then the model's own answer.
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view || !view->model() || column < 0 || column >= view->model()->columnCount())
        return false;
    return view->model()->setHeaderData(column, Qt::Horizontal, text);
}

// A control's own text is kept on it as a dynamic property holding its
// source: the text number, the Russian fallback and the format around it.
constexpr char kOwnTextPrefix[] = "kirvoOwnText.";

// `source` is [number, Russian fallback, format]; the written value is the format with each %1
// replaced by `GetTextOr(number, fallback)`, so the format carries the whole result.
void WriteOwnText(QObject* target, const QByteArray& property, const QStringList& source)
{
    QString text = source.value(2);
    text.replace(QStringLiteral("%1"), GetTextOr(source.value(0).toInt(), source.value(1).toUtf8().constData()));
    target->setProperty(property.constData(), text);
}

} // namespace

// The source list is stored under "kirvoOwnText." plus the property name and written at once.
// Later calls of `WriteOwnTexts` write it again from the current texts; for example,
// `SetOwnText(w, "text", 12, ..., "%1:")` keeps the text of `w` as text 12 followed by a colon.
void SetOwnText(QObject* target, const char* property, int n, const char* russian, const QString& format)
{
    const QStringList source{QString::number(n), QString::fromUtf8(russian), format};
    target->setProperty((QByteArray(kOwnTextPrefix) + property).constData(), source);
    WriteOwnText(target, property, source);
}

void WriteOwnTexts(QObject* root)
{
    // Covers `root` itself and every descendant; the property to write is the dynamic property's
    // name with the prefix cut off.
    QList<QObject*> all{root};
    all += root->findChildren<QObject*>();
    const QByteArray prefix(kOwnTextPrefix);
    for (QObject* o : all)
        for (const QByteArray& name : o->dynamicPropertyNames())
            if (name.startsWith(prefix))
                WriteOwnText(o, name.mid(prefix.size()), o->property(name.constData()).toStringList());
}

void WindowCaptions::WriteWelcomeCaptions(CaptionPass& pass)
{
    // The counters are reset only here, so a window pass run alone adds to the last counts.
    written_ = skipped_ = 0;
    // The program's own captions first: they follow every build, whatever
    // the pass reaches.
    WriteOwnTexts(window_);
    Run(kWelcomeTable, pass);
}

void WindowCaptions::WriteWindowCaptions(CaptionPass& pass)
{
    Run(kWindowTable, pass);
}

void WindowCaptions::Run(const char* table, CaptionPass& pass)
{
    // Each line's head runs to its first blank, and its "*" is removed before splitting at "/"
    // into the number and the maximum. For example, "1315/20 cap Color_FonVDv _%1; cap
    // Color_FonVDn _%1" fetches text 1315 with maximum 20 and gives both widgets a blank followed
    // by that text.
    const QStringList lines = QString::fromUtf8(table).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString head = line.left(space);
        const bool keep = head.endsWith(QLatin1Char('*'));
        const QStringList nm = QString(head).remove(QLatin1Char('*')).split(QLatin1Char('/'));
        const int n = nm.value(0).toInt();
        const int max = nm.value(1).toInt();
        const QString text = keep ? pass.TakeKeep(n, max) : pass.Take(n, max);
        // The check comes after the fetch and before any writing: the line whose fetch stopped the
        // pass writes nothing, and no later line is written or counted.
        if (pass.stopped())
            return;
        for (const QString& part : line.mid(space + 1).split(QLatin1Char(';'))) {
            const Target t = ParseTarget(part);
            const QString value = Format(t.format, text, inquiryAddress_);
            bool done = false;
            // A "prop" target is set on the window itself, and the name may contain a dot, as in
            // "PasswordDialog1.prompt". It always counts as written; with format "%1:_" the
            // property gets the text followed by ": ".
            if (t.kind == QLatin1String("prop")) {
                window_->setProperty(t.name.toUtf8().constData(), value);
                done = true;
            } else {
                // A control shown in two places (the old closing's
                // "Показать" of the cash desk and of the administrator
                // page) carries one name: each of them gets the text.
                const QList<QWidget*> targets = window_->objectName() == t.name
                    ? QList<QWidget*>{window_}
                    : window_->findChildren<QWidget*>(t.name);
                // The window itself is the target when its name matches; otherwise every
                // descendant with that name is a target.
                for (QWidget* w : targets) {
                    bool wrote = false;
                    if (t.kind == QLatin1String("cap"))
                        wrote = SetCaption(w, value);
                    else if (t.kind == QLatin1String("hint")) {
                        w->setToolTip(QLatin1Char(' ') + value + QLatin1Char(' '));
                        wrote = true;
                    } else if (t.kind == QLatin1String("tab"))
                        wrote = SetTab(w, value);
                    else if (t.kind == QLatin1String("col"))
                        wrote = SetColumn(w, t.index, value);
                    else if (t.kind == QLatin1String("ihint"))
                        wrote = SetItem(w, t.index, QLatin1Char(' ') + value + QLatin1Char(' '), true);
                    else if (t.kind == QLatin1String("icap"))
                        wrote = SetItem(w, t.index, value, false);
                    // Counting is per target, not per line: a target counts once as written if any
                    // of its widgets took the text, and as skipped when none was found or none
                    // took it.
                    done = done || wrote;
                }
            }
            if (done)
                ++written_;
            else
                ++skipped_;
        }
    }
}

} // namespace kirvo::ui
