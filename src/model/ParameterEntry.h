#pragma once

#include <QString>

// One parameter on one slot of the layout, or one row of the parameter table.
struct ParameterEntry
{
    static constexpr char EmptyParamNum[] = "0";
    static constexpr char EmptyParameter[] = "-";
    // Literal-backed texts: making an empty record allocates nothing.
    static QString emptyParamNum() { return QStringLiteral("0"); }
    static QString emptyParameter() { return QStringLiteral("-"); }

    QString paramNum = emptyParamNum();
    QString parameter = emptyParameter();
    int vexlanPage = 0;      // page of the slot when the record was made
    int vexlanControlNo = 0; // slot index when the record was made

    bool isEmpty() const
    {
        return paramNum == QLatin1String(EmptyParamNum) &&
               parameter == QLatin1String(EmptyParameter);
    }
    friend bool operator==(const ParameterEntry &a, const ParameterEntry &b)
    {
        return a.paramNum == b.paramNum && a.parameter == b.parameter &&
               a.vexlanPage == b.vexlanPage && a.vexlanControlNo == b.vexlanControlNo;
    }
    friend bool operator!=(const ParameterEntry &a, const ParameterEntry &b) { return !(a == b); }
    static ParameterEntry empty(int page = 0, int controlNo = 0)
    {
        ParameterEntry entry;
        entry.vexlanPage = page;
        entry.vexlanControlNo = controlNo;
        return entry;
    }
};
