#include "ui/settings/enablecouplings.h"

namespace kirvo::ui {

const QList<EnableCoupling>& EnableCouplings()
{
    static const QList<EnableCoupling> rows = {
        // "Чек": the receipt number.
        {{"SpinEdit_Kol_Schet"}, {{"Check_Kol_SchetB"}}},
        {{"SpinEdit_NNomCheta"}, {{"CheckBox_NNomChetaB"}}},
        // The fiscal registrar: the driver choice and its settings window.
        {{"Radio_VibFisReg0", "Radio_VibFisReg1", "Button_NastrDriver"}, {{"Check_IspFisReg"}}},

        // "Игровое окно": boxes with their companion controls.
        {{"Spin_KolDnNewI", "Label_KolDnNew"}, {{"Check_KolDnNew"}}},
        {{"Spin_KolHitI"}, {{"Check_KolHit"}}},
        {{"Edit_IspFonIzobrS", "Button_IspFonIzobr", "Check_IspFonIzobrR", "Check_IspFonIzobrM"},
         {{"Check_IspFonIzobr"}}},
        {{"Edit_PapFonMuzk", "Button_PapFonMuzk"}, {{"Check_IspFonMuzk"}}},
        {{"Button_ProizZVn", "Edit_ProizZVs", "Button_ProizZVm"}, {{"Check_ProizZV"}}},
        // The card terminal needs the payment method dialog; its currency
        // and settings window need both.
        {{"Check_IspPayCARD"}, {{"CheckBox_IspSposOpl"}}},
        {{"Edit_KodVal", "Button_PayCARD"}, {{"CheckBox_IspSposOpl"}, {"Check_IspPayCARD"}}},
        // The payment timing: playing only with a card needs the cards and
        // payment before the game; the advance rule needs that box on as
        // well. Disabled boxes keep their values, and the payment reads them
        // as stored.
        {{"Check_IgrpoDK"}, {{"CheckBox_IspDK"}, {"Radio_ProizvOpl1"}}},
        {{"Check_ZapIgrMenAvans"}, {{"CheckBox_IspDK"}, {"Radio_ProizvOpl1"}, {"Check_IgrpoDK"}}},

        // "Администратор": each password box with its password.
        {{"PasEdit_ParolN"}, {{"CheckBox_ParolN"}}},
        {{"PasEdit_ParolZ"}, {{"CheckBox_ParolZ"}}},
        {{"Password_ParolZapIgr"}, {{"CheckBox_ParolZapIgr"}}},
        {{"Password_ParolZakProg"}, {{"CheckBox_ParolZakProg"}}},
        {{"Password_ParolZakDen"}, {{"CheckBox_ParolZakDen"}}},
        // Automatic exit needs staff access on (the panel itself disables
        // its contents when it is not ticked).
        {{"SpinEdit_AutVihRPI", "Label_AutVihRP"}, {{"Panel_IspDanAdm"}, {"Check_AutVihRP"}}},
        // The day closing template only for "FastReport".
        {{"Button_Disin_ZK", "EditF_ZK", "Button_Fail_ZK"}, {{"RadioBox_ZK2"}}},
        // The photo log needs the action log; the motion check "по движению".
        {{"CheckBox_VestiFotoLog", "Label_FotoLogKamera", "ComboBox_FotoLogKamera", "Label_FotoLogMesto",
          "Edit_FotoLogMesto", "Button_FotoLogMesto", "Button_PokFotoLog"},
         {{"CheckBox_VestiLog"}}},
        {{"RadioBox_FotoLog0", "RadioBox_FotoLog1"}, {{"CheckBox_VestiLog"}, {"CheckBox_VestiFotoLog"}}},
        {{"Label_FotoLogTimer", "SpinEdit_FotoLogTimer", "Label_FotoLogTimer2", "Label_FotoLogChustv",
          "TrackEdit_FotoLogChustv"},
         {{"CheckBox_VestiLog"}, {"CheckBox_VestiFotoLog"}, {"RadioBox_FotoLog1"}}},

        // "Дисконтные Карты" (the whole tab also follows CheckBox_IspDK):
        // the progressive discount and its counters.
        {{"Button_SbrosNarDK", "Calc_SkidNarDK1", "SpinEdit_SkidNarDK2", "ListView_DKS", "Button_AddNarSkidDK",
          "Button_RedNarSkidDK", "Button_UdalNarSkidDK", "CheckBox_SbosAutoNarDK"},
         {{"CheckBox_IspDK"}, {"RadioBox_SkidDK2"}}},
        {{"RadioBox_SbosNarDK1", "RadioBox_SbosNarDK2"},
         {{"CheckBox_IspDK"}, {"RadioBox_SkidDK2"}, {"CheckBox_SbosAutoNarDK"}}},
        {{"Button_FotoSKam"}, {{"CheckBox_IspDK"}, {"Check_VklKamera"}}},

        // "База Данных": the server's controls.
        {{"Button_DB_Dobav",    "Button_DB_Korrk", "Button_DB_Udal",       "Button_DB_Smen",   "Edit_PREDPR",
          "Edit_ZAVED",         "ExPanel_BD",      "CheckBox_ZaprRabProg", "Label_PoluSoob",   "RadioBox_PoluSoob1",
          "RadioBox_PoluSoob2", "Label_IPServer",  "Edit_IPServer",        "Label_Portt",      "SpinEdit_Portt",
          "Button_ProvSoed",    "CheckBox_FotoBD", "Label_ClearBD",        "DateEdit_ClearBD", "Button_FileBD",
          "Edit_FileBD",        "CheckBox_LogSvoi"},
         {{"RadioBox_Seti"}}},
        {{"Check_RabAntiKafe", "CheckBox_EdinBDDK"}, {{"RadioBox_Seti"}, {"CheckBox_IspDK"}}},
    };
    return rows;
}

const QList<const char*>& ControlsWithoutAction()
{
    static const QList<const char*> controls
        = {"Button_TestEmailDK", "Button_AddNarSkidDK", "Button_RedNarSkidDK", "Button_UdalNarSkidDK",
           "Button_SbrosNarDK",  "Button_AddKlientDK",  "Button_RedKlientDK",  "Button_UdalKlientDK",
           "Button_PoiskDK",     "Button_SpisDK",       "Button_OtchetDK",     "Button_FotoKientDK"};
    return controls;
}

} // namespace kirvo::ui
