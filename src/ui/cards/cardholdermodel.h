/*
 * A table model over a holder list held by reference. It stores no rows and asks
 * cards::CardCellText for each displayed cell, so code that changes the list must call Reset
 * before views ask for rows again. Column captions are kept locally, one per column, and
 * setHeaderData can change them.
 */
#pragma once
#include "cards/register.h"
#include "records/settings.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace kirvo::ui {

// ListView_DK: a virtual list, every cell asked of the register when it is
// painted, so 50 000 holders cost no more than the rows on screen.
class CardHolderListModel : public QAbstractTableModel {
public:
    CardHolderListModel(const QList<records::AListKlSkid>& holders, QStringList headers, QObject* parent)
        : QAbstractTableModel(parent)
        , holders_(holders)
        , headers_(std::move(headers))
    {
        // Resizing pads missing captions with empty strings and drops extra ones, so there is
        // exactly one caption per column.
        headers_.resize(cards::kCardColumnCount);
    }
    void Reset()
    {
        // An empty reset tells views that everything may have changed, because the list changes
        // outside the model.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(holders_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : cards::kCardColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return cards::CardCellText(holders_, index.row(), index.column());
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
    // A reference: the list must outlive the model, and its current size is read on each rowCount.
    const QList<records::AListKlSkid>& holders_;
    QStringList headers_;
};

} // namespace kirvo::ui
