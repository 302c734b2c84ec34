// The claim form "差旅费报销单" as a stored report definition (report/REPORT_FORMAT.md), kept
// inside the program. Three forms a sheet, six rows a form with blank fill; lines and labels in
// blue, the filled values in black.
#include "travel/rules/claim_form.h"

namespace kelvra {

// Names in this text are tied to other code. The parameters are looked up by the names in
// claim_form.cpp, so renaming one here leaves it unfilled there; their order does not matter. The
// 14 fields take the grid's columns by position, so their order does matter. 天数, 标准 and 金额 occur a
// second time with a space inside, which keeps the two allowance groups apart, and the totals
// refer to 小 计 with its space.
const std::string& TravelFormDefinition() {
  // A raw string: quotes need no escape, \n in a title reaches the report reader as two
  // characters, and the text ends only at the closing mark with grf. Some measures depend on each
  // other. The column widths add up to 20.08, the width of the title and of the footer's frame,
  // and the first six add up to 9.29, where a footer line stands. With the side labels ending at
  // 20.6, the margins 2 and 1.5 fill the paper's 24.1. The last footer box prints the advance less
  // the subtotals: 1000 less 850.50 gives 149.50, and a negative result means more was spent than
  // advanced.
  static const std::string text = R"grf(
# The travel claim form: three forms a sheet of continuous form paper 24.1 x 30.48 cm.
Report {
  Title = "差旅费报销单"
  Font = "宋体", 10.5
  Printer {
    LeftMargin = 2
    TopMargin = 0.7
    RightMargin = 1.5
    BottomMargin = 0.3
    PaperKind = 256
    PaperWidth = 24.1
    PaperLength = 30.48
    FormsPerSheet = 3
  }
  Parameter { Name = "年" }
  Parameter { Name = "月" }
  Parameter { Name = "日" }
  Parameter { Name = "姓名" }
  Parameter { Name = "职务" }
  Parameter { Name = "起年" }
  Parameter { Name = "附件数" }
  Parameter { Name = "部门" }
  Parameter { Name = "起月" }
  Parameter { Name = "起日" }
  Parameter { Name = "到年" }
  Parameter { Name = "到月" }
  Parameter { Name = "到日" }
  Parameter { Name = "天数" }
  Parameter { Name = "事由" }
  Parameter {
    Name = "预支"
    Type = Float
    Format = "0.00"
  }
  ReportHeader {
    Name = "标题栏"
    Height = 0.8
    RepeatOnPage = true
    StaticBox {
      Name = "标题"
      Text = "差旅费报销单"
      Left = 0
      Top = 0
      Width = 20.08
      Height = 0.66
      Align = 34
      Font = "黑体", 18, Bold
      ForeColor = 0 153 255
    }
    Line {
      Left = 7.04
      Top = 0.68
      Width = 6
      Height = 0
      ForeColor = 0 153 255
      LineWidth = 2
    }
    Line {
      Left = 7.04
      Top = 0.75
      Width = 6
      Height = 0
      ForeColor = 0 153 255
      LineWidth = 2
    }
  }
  ReportHeader {
    Name = "表头栏"
    Height = 1.35
    RepeatOnPage = true
    StaticBox {
      Text = "部门："
      Left = 0
      Top = 0
      Width = 1.2
      Height = 0.45
      Align = 33
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "部门值"
      Text = "[#部门#]"
      Left = 1.2
      Top = 0
      Width = 6
      Height = 0.45
      Align = 33
    }
    MemoBox {
      Name = "年值"
      Text = "[#年#]"
      Left = 15.4
      Top = 0
      Width = 1.2
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "年"
      Left = 16.6
      Top = 0
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "月值"
      Text = "[#月#]"
      Left = 17.1
      Top = 0
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "月"
      Left = 17.8
      Top = 0
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "日值"
      Text = "[#日#]"
      Left = 18.3
      Top = 0
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "日填"
      Left = 19.0
      Top = 0
      Width = 1.0
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "姓名"
      Left = 0
      Top = 0.45
      Width = 1.0
      Height = 0.45
      Align = 33
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "姓名值"
      Text = "[#姓名#]"
      Left = 1.0
      Top = 0.45
      Width = 3.5
      Height = 0.45
      Align = 33
    }
    StaticBox {
      Text = "职务"
      Left = 4.8
      Top = 0.45
      Width = 1.0
      Height = 0.45
      Align = 33
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "职务值"
      Text = "[#职务#]"
      Left = 5.8
      Top = 0.45
      Width = 3.5
      Height = 0.45
      Align = 33
    }
    StaticBox {
      Text = "出差事由"
      Left = 9.6
      Top = 0.45
      Width = 2.0
      Height = 0.45
      Align = 33
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "事由值"
      Text = "[#事由#]"
      Left = 11.6
      Top = 0.45
      Width = 8.4
      Height = 0.45
      Align = 33
    }
    StaticBox {
      Text = "出差起止日期  自"
      Left = 0
      Top = 0.9
      Width = 3.3
      Height = 0.45
      Align = 33
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "起年值"
      Text = "[#起年#]"
      Left = 3.3
      Top = 0.9
      Width = 1.2
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "年"
      Left = 4.5
      Top = 0.9
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "起月值"
      Text = "[#起月#]"
      Left = 5.0
      Top = 0.9
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "月"
      Left = 5.7
      Top = 0.9
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "起日值"
      Text = "[#起日#]"
      Left = 6.2
      Top = 0.9
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "日起至"
      Left = 6.9
      Top = 0.9
      Width = 1.3
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "到年值"
      Text = "[#到年#]"
      Left = 8.2
      Top = 0.9
      Width = 1.2
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "年"
      Left = 9.4
      Top = 0.9
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "到月值"
      Text = "[#到月#]"
      Left = 9.9
      Top = 0.9
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "月"
      Left = 10.6
      Top = 0.9
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "到日值"
      Text = "[#到日#]"
      Left = 11.1
      Top = 0.9
      Width = 0.7
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "日起止  共"
      Left = 11.8
      Top = 0.9
      Width = 2.0
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "天数值"
      Text = "[#天数#]"
      Left = 13.8
      Top = 0.9
      Width = 0.9
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "天  附件"
      Left = 14.7
      Top = 0.9
      Width = 1.6
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "附件数值"
      Text = "[#附件数#]"
      Left = 16.3
      Top = 0.9
      Width = 0.9
      Height = 0.45
      Align = 34
    }
    StaticBox {
      Text = "张"
      Left = 17.2
      Top = 0.9
      Width = 0.5
      Height = 0.45
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "附件标签"
      Text = "附件共[#附件数#]张"
      Left = 20.18
      Top = 0.1
      Width = 0.42
      Height = 4.2
      Align = 18
      Font = "宋体", 9
      ForeColor = 0 153 255
      Vertical = true
    }
    MemoBox {
      Name = "页号"
      Text = "[#SystemVar(PageNumber)#]/[#SystemVar(PageCount)#]"
      Left = 20.18
      Top = 4.5
      Width = 0.42
      Height = 2.4
      Align = 18
      Font = "宋体", 9
      ForeColor = 0 153 255
      Vertical = true
    }
  }
  DetailGrid {
    Font = "宋体", 9
    RowHeight = 0.79
    FixedRows = 6
    FillBlankRows = true
    ShowLines = true
    LineColor = 0 153 255
    Field {
      Name = "月"
    }
    Field {
      Name = "日"
    }
    Field {
      Name = "起"
    }
    Field {
      Name = "止"
    }
    Field {
      Name = "飞机"
    }
    Field {
      Name = "住宿"
    }
    Field {
      Name = "杂费"
    }
    Field {
      Name = "天数"
      Type = Integer
      Format = "0"
    }
    Field {
      Name = "标准"
      Type = Float
      Format = "0.00;;#"
    }
    Field {
      Name = "金额"
      Type = Float
      Format = "0.00"
    }
    Field {
      Name = "天 数"
      Type = Integer
      Format = "0"
    }
    Field {
      Name = "标 准"
      Type = Float
      Format = "0.00"
    }
    Field {
      Name = "金 额"
      Type = Float
      Format = "0.00"
    }
    Field {
      Name = "小 计"
      Type = Float
      Format = "0.00"
    }
    Column {
      Name = "月"
      Width = 0.8
      TitleCell {
        Text = "月"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "日"
      Width = 0.8
      TitleCell {
        Text = "日"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "起"
      Width = 2
      TitleCell {
        Text = "起"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "止"
      Width = 2
      TitleCell {
        Text = "止"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "飞机"
      Width = 2
      TitleCell {
        Text = "飞机\n车船费"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "住宿"
      Width = 1.69
      TitleCell {
        Text = "住宿费"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "杂费"
      Width = 1.69
      TitleCell {
        Text = "杂费"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "天数"
      Width = 1.01
      TitleCell {
        Text = "天数"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "标准"
      Width = 1.3
      TitleCell {
        Text = "标准"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "金额"
      Width = 1.4
      TitleCell {
        Text = "金额"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "天 数"
      Width = 1
      TitleCell {
        Text = "天数"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "标 准"
      Width = 1.3
      TitleCell {
        Text = "标准"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "金 额"
      Width = 1.4
      TitleCell {
        Text = "金额"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    Column {
      Name = "小 计"
      Width = 1.69
      TitleCell {
        Text = "小计"
        Align = 34
        ForeColor = 0 153 255
      }
      ContentCell {
        Align = 66
        ShrinkToFit = true
      }
    }
    ColumnTitle {
      Height = 0.9
      Repeat = 2
      TitleGroup {
        Text = "日期"
        Align = 34
        ForeColor = 0 153 255
        Columns = "月", "日"
      }
      TitleGroup {
        Text = "起讫地点"
        Align = 34
        ForeColor = 0 153 255
        Columns = "起", "止"
      }
      TitleGroup {
        Text = "途中补助"
        Align = 34
        ForeColor = 0 153 255
        Columns = "天数", "标准", "金额"
      }
      TitleGroup {
        Text = "住勤补助"
        Align = 34
        ForeColor = 0 153 255
        Columns = "天 数", "标 准", "金 额"
      }
    }
  }
  ReportFooter {
    Name = "合计栏"
    Height = 0.8
    Rect {
      Left = 0
      Top = 0
      Width = 20.08
      Height = 0.8
      ForeColor = 0 153 255
      LineWidth = 2
    }
    StaticBox {
      Text = "总计金额"
      Left = 0
      Top = 0.02
      Width = 1.6
      Height = 0.38
      Align = 34
      Font = "宋体", 9
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "（大 写）"
      Left = 0
      Top = 0.4
      Width = 1.6
      Height = 0.38
      Align = 34
      Font = "宋体", 9
      ForeColor = 0 153 255
    }
    Line {
      Left = 1.6
      Top = 0
      Width = 0
      Height = 0.8
      ForeColor = 0 153 255
      LineWidth = 2
    }
    MemoBox {
      Name = "大写金额"
      Text = "[#Capital(Sum(小 计))#]"
      Left = 1.75
      Top = 0
      Width = 7.4
      Height = 0.8
      Align = 33
    }
    Line {
      Left = 9.29
      Top = 0
      Width = 0
      Height = 0.8
      ForeColor = 0 153 255
      LineWidth = 2
    }
    MemoBox {
      Name = "合计金额"
      Text = "￥[#Sum(小 计):#,##0.00#]"
      Left = 9.35
      Top = 0
      Width = 2.6
      Height = 0.8
      Align = 36
    }
    Line {
      Left = 12.0
      Top = 0
      Width = 0
      Height = 0.8
      ForeColor = 0 153 255
      LineWidth = 2
    }
    StaticBox {
      Text = "预支"
      Left = 12.0
      Top = 0
      Width = 1.0
      Height = 0.8
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "预支值"
      Text = "[#预支#]"
      Left = 13.0
      Top = 0
      Width = 2.0
      Height = 0.8
      Align = 36
    }
    Line {
      Left = 15.1
      Top = 0
      Width = 0
      Height = 0.8
      ForeColor = 0 153 255
      LineWidth = 2
    }
    StaticBox {
      Text = "应退（补）"
      Left = 15.1
      Top = 0
      Width = 1.9
      Height = 0.8
      Align = 34
      ForeColor = 0 153 255
    }
    MemoBox {
      Name = "应退补值"
      Text = "[#预支-Sum(小 计):0.00#]"
      Left = 17.0
      Top = 0
      Width = 2.95
      Height = 0.8
      Align = 36
    }
  }
  PageFooter {
    Name = "签字栏"
    Height = 0.5
    StaticBox {
      Text = "负责人："
      Left = 0.0
      Top = 0.05
      Width = 4.0
      Height = 0.4
      Align = 33
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "会计："
      Left = 4.0
      Top = 0.05
      Width = 4.0
      Height = 0.4
      Align = 33
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "出纳："
      Left = 8.0
      Top = 0.05
      Width = 4.0
      Height = 0.4
      Align = 33
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "部门主管："
      Left = 12.0
      Top = 0.05
      Width = 4.0
      Height = 0.4
      Align = 33
      ForeColor = 0 153 255
    }
    StaticBox {
      Text = "报销人："
      Left = 16.0
      Top = 0.05
      Width = 4.0
      Height = 0.4
      Align = 33
      ForeColor = 0 153 255
    }
  }
}
)grf";
  // The string is built on the first call, which C++ guards against simultaneous callers, and
  // later calls return the same object. It lasts until the program ends, so a string_view of it,
  // as LoadTravelForm takes, stays valid during the load and the fallback write. A caller that
  // wants a changed form has to copy the text first, since the reference is const.
  return text;
}

}  // namespace kelvra
