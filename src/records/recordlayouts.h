#pragma once
// The stored layout of every list record of the record files, in stored
// order, with the text limits T(n). The readers, writers, the JSON dump and
// the JSON pack of Igri.k17, Istr.k17 and the lists of Posl.k17 all walk
// these lists.
#include "records/games.h"
#include "records/history.h"
#include "records/recordfields.h"
#include "records/settings.h"

namespace kirvo::records {

// Igri.k17: one game.
inline constexpr RecordField<AListIgri> kGameFields[] = {
    FlagField("Ispolz", &AListIgri::Ispolz),          F64Field("DT_Dob", &AListIgri::DT_Dob),
    F64Field("DT_PosIgr", &AListIgri::DT_PosIgr),     I32Field("KolZap", &AListIgri::KolZap),
    TextField("Name", &AListIgri::Name, 200),         TextField("PutEXE", &AListIgri::PutEXE, 300),
    TextField("PutVideo", &AListIgri::PutVideo, 300), I32Field("VremIgr", &AListIgri::VremIgr),
    F64Field("CenaVrem", &AListIgri::CenaVrem),       I32Field("VremZad", &AListIgri::VremZad),
    F64Field("CenaIgri", &AListIgri::CenaIgri),       F64Field("Oplach", &AListIgri::Oplach),
    TextField("Prim", &AListIgri::Prim, 200),         U8Field("GorKlv", &AListIgri::GorKlv),
};

// Istr.k17: one paid order (its lines follow as a list).
inline constexpr RecordField<AListOplIIgri> kOrderFields[] = {
    I32Field("ID", &AListOplIIgri::ID),           I32Field("NChet", &AListOplIIgri::NChet),
    TextField("Kod", &AListOplIIgri::Kod, 30),    I32Field("IDKL", &AListOplIIgri::IDKL),
    TextField("FIO", &AListOplIIgri::FIO, 150),   TextField("Tel", &AListOplIIgri::Tel, 50),
    F64Field("DT_Opl", &AListOplIIgri::DT_Opl),   F64Field("Stoim", &AListOplIIgri::Stoim),
    U8Field("Skidka", &AListOplIIgri::Skidka),    F64Field("SumSk", &AListOplIIgri::SumSk),
    F64Field("Avans", &AListOplIIgri::Avans),     F64Field("StoimItg", &AListOplIIgri::StoimItg),
    F64Field("Nalich", &AListOplIIgri::Nalich),   F64Field("Sdacha", &AListOplIIgri::Sdacha),
    I32Field("ID_Adm", &AListOplIIgri::ID_Adm),   TextField("Naim_Adm", &AListOplIIgri::Naim_Adm, 150),
    TextField("Prim", &AListOplIIgri::Prim, 250),
};

// Istr.k17: one line of an order.
inline constexpr RecordField<AListKIgri> kOrderLineFields[] = {
    F64Field("DT_Zap", &AListKIgri::DT_Zap),   TextField("NameIgri", &AListKIgri::NameIgri, 150),
    I32Field("VremIgr", &AListKIgri::VremIgr), I32Field("Kol", &AListKIgri::Kol),
    F64Field("Stoim", &AListKIgri::Stoim),
};

// Istr.k17: one day closing (ID is not stored).
inline constexpr RecordField<AListZDen> kClosingFields[] = {
    I32Field("KasDen", &AListZDen::KasDen),       F64Field("VremNach", &AListZDen::VremNach),
    F64Field("VremZkr", &AListZDen::VremZkr),     I32Field("Chekov", &AListZDen::Chekov),
    I32Field("Gostey", &AListZDen::Gostey),       I32Field("ChekSkid", &AListZDen::ChekSkid),
    I32Field("GostSkid", &AListZDen::GostSkid),   F64Field("SummSkid", &AListZDen::SummSkid),
    I32Field("ChekObsl", &AListZDen::ChekObsl),   I32Field("GostObsl", &AListZDen::GostObsl),
    F64Field("SummObsl", &AListZDen::SummObsl),   F64Field("Summa", &AListZDen::Summa),
    F64Field("Nalich", &AListZDen::Nalich),       F64Field("Avans", &AListZDen::Avans),
    F64Field("CeniK", &AListZDen::CeniK),         F64Field("CeniB", &AListZDen::CeniB),
    F64Field("CeniO", &AListZDen::CeniO),         F64Field("SummaZkr", &AListZDen::SummaZkr),
    I32Field("ChekVnes", &AListZDen::ChekVnes),   F64Field("VnesenDn", &AListZDen::VnesenDn),
    I32Field("ChekIzyt", &AListZDen::ChekIzyt),   F64Field("IzyatDn", &AListZDen::IzyatDn),
    TextField("Zakril", &AListZDen::Zakril, 150),
};

// Posl.k17: one row of the progressive discount table (N and Izm are not
// stored).
inline constexpr RecordField<AListNarSkid> kNarSkidFields[] = {
    F64Field("Summa", &AListNarSkid::Summa),
    U8Field("Skidka", &AListNarSkid::Skidka),
};

// Posl.k17: one card holder (ID and Izm are not stored).
inline constexpr RecordField<AListKlSkid> kCardHolderFields[] = {
    F64Field("DatS", &AListKlSkid::DatS),
    TextField("FIO", &AListKlSkid::FIO, 150),
    TextField("Adres", &AListKlSkid::Adres, 200),
    TextField("Foto", &AListKlSkid::Foto, 300),
    TextField("Tel", &AListKlSkid::Tel, 50),
    TextField("Email", &AListKlSkid::Email, 100),
    TextField("Kod", &AListKlSkid::Kod, 50),
    F64Field("Avans", &AListKlSkid::Avans),
    U8Field("Skidka", &AListKlSkid::Skidka),
    F64Field("SmSkid", &AListKlSkid::SmSkid),
    I32Field("DR", &AListKlSkid::DR),
    F64Field("Summa", &AListKlSkid::Summa),
    F64Field("UtogSm", &AListKlSkid::UtogSm),
};

// Posl.k17: one staff member (Izm is not stored).
inline constexpr RecordField<AListAdm> kStaffFields[] = {
    I32Field("ID", &AListAdm::ID),
    TextField("Naim", &AListAdm::Naim, 120),
    TextField("Parol", &AListAdm::Parol, 50),
};

} // namespace kirvo::records
