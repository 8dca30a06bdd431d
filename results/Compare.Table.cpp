#include "results/Compare.Table.h"

#include <algorithm>

#include "text/DateTime.Text.h"
#include "text/Escape.Control.h"
#include "text/Number.Text.h"
#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

const std::string Missing = "-";

std::string Whole(double Value) {
  return std::to_string(static_cast<long long>(RoundHalfEven(Value)));
}

// Whole MiB/s, one decimal below 10 MiB/s, as the analysis prints them.
std::string SpeedText(double MiBPerSecond) {
  return MiBPerSecond < 9.95 ? FormatFixed(MiBPerSecond, 1, ".") : Whole(MiBPerSecond);
}

std::string SizeText(double MiB) {
  return MiB < 1024.0 ? Whole(MiB) + "MiB" : FormatFixed(MiB / 1024.0, 1, ".") + "GiB";
}

std::string DriftText(const std::optional<double>& Percent) {
  if (!Percent) {
    return Missing;
  }
  const std::string Text = FormatFixed(*Percent, 1, ".");
  return (*Percent >= 0.0 && Text != "-0.0" ? "+" + Text : Text) + "%";
}

std::string DriveText(const TRunResult& Run) {
  if (!Run.Drive.Model.empty()) {
    return Run.Drive.Model;
  }
  return Run.Setting.DrivePath.empty() ? Missing : Run.Setting.DrivePath;
}

std::string VerifyText(const TPassResult& Pass) {
  if (!Pass.Verify) {
    return Missing;
  }
  const TPassVerifyResult& Verify = *Pass.Verify;
  if (Verify.ChangedMiB + Verify.OverwrittenMiB + Verify.UnreadableMiB > 0.0) {
    return "damaged";
  }
  return Verify.Complete ? "intact" : "partial";
}

std::string CacheText(const TCompareRow& Row) {
  return Row.Judged ? (Row.CacheMiB ? SizeText(*Row.CacheMiB) : Localized("없음")) : Missing;
}

std::string SpeedOr(const std::optional<double>& Value) {
  return Value ? SpeedText(*Value) : Missing;
}

const TPassResult* PassNumbered(const TRunResult& Run, std::int32_t Number) {
  for (const TPassResult& Pass : Run.Passes) {
    if (Pass.Number == Number) {
      return &Pass;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<double> DriftPercent(double Before, double Now) {
  if (!(Before > 0.0)) {
    return std::nullopt;
  }
  return (Now - Before) / Before * 100.0;
}

std::optional<double> CacheSizeMiB(const TPassResult& Pass) {
  const auto& Figures = Pass.Analysis.Figures;
  if (!Figures || !Figures->Cache) {
    return std::nullopt;
  }
  return static_cast<double>(Figures->Cache->SizeInMiB);
}

std::optional<double> PostCacheSpeed(const TPassResult& Pass) {
  const auto& Figures = Pass.Analysis.Figures;
  if (!Figures || !Figures->Cache) {
    return std::nullopt;
  }
  return Figures->Cache->PostCacheSpeed;
}

std::vector<TCompareRow> CompareRows(const std::vector<TNamedRun>& Runs) {
  std::vector<TCompareRow> Rows;
  for (const TNamedRun& Named : Runs) {
    const TRunResult& Run = Named.Run;
    for (const TPassResult& Pass : Run.Passes) {
      const auto& Figures = Pass.Analysis.Figures;
      const auto& Cache = Figures ? Figures->Cache : std::nullopt;
      const TPassResult* FirstOfRun = &Run.Passes.front();
      const TPassResult* SameOfFirstRun =
          &Named == &Runs.front() ? nullptr : PassNumbered(Runs.front().Run, Pass.Number);
      // The drift follows the throughput: what the drive wrote over the time it took.
      const auto Mean = [](const TPassResult* Other) { return Other->Analysis.Throughput; };
      TCompareRow Row;
      Row.RunIndex = static_cast<std::size_t>(&Named - Runs.data());
      // The names come from the files: a crafted one must not drive the terminal.
      Row.Run = EscapeControlCharacters(Named.Name);
      Row.Drive = EscapeControlCharacters(DriveText(Run));
      Row.Pass = Pass.Number;
      Row.Throughput = Pass.Analysis.Throughput;
      Row.MeanSpeed = Pass.MeanSpeed;
      Row.Judged = Figures.has_value();
      if (Cache) {
        Row.CacheMiB = static_cast<double>(Cache->SizeInMiB);
        Row.InCacheSpeed = Cache->InCacheSpeed;
        Row.PostCacheSpeed = Cache->PostCacheSpeed;
      }
      if (Figures) {
        Row.LastSpeed = Figures->LastSpeed;
        if (Figures->Slowest1s) {
          Row.Slowest1sSpeed = Figures->Slowest1s->Speed;
        }
      }
      Row.SlowSharePct = Pass.SlowSharePct;
      Row.End = PassEndKey(Pass.End);
      Row.Verify = VerifyText(Pass);
      if (FirstOfRun != &Pass) {
        Row.DriftPct = DriftPercent(Mean(FirstOfRun), Mean(&Pass));
      }
      if (SameOfFirstRun) {
        Row.VsFirstRunPct = DriftPercent(Mean(SameOfFirstRun), Mean(&Pass));
      }
      Rows.push_back(std::move(Row));
    }
  }
  return Rows;
}

namespace {

// The table's titles, in the order of a row's cells.
std::vector<std::string> CompareTitles() {
  return {Localized("실행"),          Localized("드라이브"),        Localized("회차"),
          Localized("처리량 MiB/s"),  Localized("평균 MiB/s"),      Localized("캐시"),
          Localized("캐시 내 MiB/s"), Localized("캐시 이후 MiB/s"), Localized("마지막 MiB/s"),
          Localized("느린 쓰기 %"),   Localized("최저 1초 MiB/s"),  Localized("종료"),
          Localized("변화"),          Localized("실행 1 대비")};
}

std::string EndText(const std::string& Key) {
  if (Key == "cancelled") {
    return Localized("취소");
  }
  if (Key == "failed") {
    return Localized("실패");
  }
  return Localized("완료");
}

// A row's cells as the titles name them.
std::vector<std::string> CompareCells(const TCompareRow& Row) {
  const auto WholeOr = [](const std::optional<double>& Value) {
    return Value ? SpeedText(*Value) : Missing;
  };
  return {Row.Run,
          Row.Drive,
          std::to_string(Row.Pass),
          SpeedText(Row.Throughput),
          std::to_string(Row.MeanSpeed),
          CacheText(Row),
          WholeOr(Row.InCacheSpeed),
          WholeOr(Row.PostCacheSpeed),
          WholeOr(Row.LastSpeed),
          FormatFixed(Row.SlowSharePct, 1, "."),
          WholeOr(Row.Slowest1sSpeed),
          EndText(Row.End),
          DriftText(Row.DriftPct),
          DriftText(Row.VsFirstRunPct)};
}

// One block per run: its name and drive, then each pass's figures as "title  value" pairs, as
// many to a line as Width takes (at least one).
std::string StackedTable(const std::vector<TCompareRow>& Rows, std::size_t Width) {
  constexpr std::size_t FirstFigure = 3;  // after the run, the drive and the pass
  const std::vector<std::string> AllTitles = CompareTitles();
  const std::vector<std::string> Titles(AllTitles.begin() + FirstFigure, AllTitles.end());
  std::vector<std::vector<std::string>> Cells;
  std::vector<std::vector<std::string>> Figures;
  for (const TCompareRow& Row : Rows) {
    Cells.push_back(CompareCells(Row));
    Figures.emplace_back(Cells.back().begin() + FirstFigure, Cells.back().end());
  }
  const std::vector<std::string> Blocks = StackedPairs(Titles, Figures, Width, 4);
  std::string Out;
  for (std::size_t RowIndex = 0; RowIndex < Rows.size(); ++RowIndex) {
    const std::vector<std::string>& Row = Cells[RowIndex];
    if (RowIndex == 0 || Rows[RowIndex - 1].RunIndex != Rows[RowIndex].RunIndex) {
      // The run's name and drive, on two lines where one would not fit; a name longer than
      // the width is the user's own and stays whole.
      Out += RowIndex == 0 ? "" : "\n";
      const std::string Both = Row[0] + ": " + Row[1];
      Out += DisplayWidth(Both) <= Width ? Both + "\n" : Row[0] + "\n  " + Row[1] + "\n";
    }
    Out += "  " + Localized("{0}회차", Row[2]) + "\n" + Blocks[RowIndex];
  }
  return Out;
}

// What tells two drives apart: the serial where both runs know it. Else every trait that both
// runs know must agree: the model, the block device, the volume's size and the folder. Sticks
// and images often have neither serial nor model, and a comparison of two of them must still
// say that they are not one drive.
bool SameDrive(const TRunResult& One, const TRunResult& Other) {
  if (!One.Drive.Serial.empty() && !Other.Drive.Serial.empty()) {
    return One.Drive.Serial == Other.Drive.Serial;
  }
  const auto Agree = [](const std::string& Mine, const std::string& Theirs) {
    return Mine.empty() || Theirs.empty() || Mine == Theirs;
  };
  const bool SameSize = !One.Volume.SizeBytes || !Other.Volume.SizeBytes ||
                        *One.Volume.SizeBytes == *Other.Volume.SizeBytes;
  return Agree(One.Drive.Model, Other.Drive.Model) && Agree(One.Drive.Device, Other.Drive.Device) &&
         SameSize && Agree(One.Setting.DrivePath, Other.Setting.DrivePath);
}

// A drive as the warning names it: the model or the folder, then what tells it apart.
std::string WarnedDriveText(const TRunResult& Run) {
  std::string Drive = DriveText(Run);
  if (!Run.Drive.Serial.empty()) {
    return Drive + " " + Localized("(일련번호 {0})", Run.Drive.Serial);
  }
  std::vector<std::string> Traits;
  if (!Run.Drive.Model.empty() && !Run.Setting.DrivePath.empty()) {
    Traits.push_back(Run.Setting.DrivePath);
  }
  if (!Run.Drive.Device.empty()) {
    Traits.push_back(Run.Drive.Device);
  }
  if (Run.Volume.SizeBytes) {
    Traits.push_back(SizeText(static_cast<double>(*Run.Volume.SizeBytes) / (1024.0 * 1024.0)));
  }
  for (std::size_t Index = 0; Index < Traits.size(); ++Index) {
    Drive += (Index == 0 ? " (" : ", ") + Traits[Index] + (Index + 1 == Traits.size() ? ")" : "");
  }
  return Drive;
}

}  // namespace

std::string CompareTable(const std::vector<TNamedRun>& Runs, std::size_t Width) {
  const std::vector<TCompareRow> Rows = CompareRows(Runs);
  std::vector<std::vector<std::string>> Table = {CompareTitles()};
  for (const TCompareRow& Row : Rows) {
    Table.push_back(CompareCells(Row));
  }
  std::string Wide = AlignedColumns(Table);
  if (Width == 0 || WidestLine(Wide) <= Width) {
    return Wide;
  }
  return StackedTable(Rows, Width);
}

std::string DifferentDrivesWarning(const std::vector<TNamedRun>& Runs, bool OneLine) {
  bool Differ = false;
  for (const TNamedRun& Named : Runs) {
    Differ = Differ || !SameDrive(Runs.front().Run, Named.Run);
  }
  if (!Differ) {
    return {};
  }
  // Each drive once, with the first file of it: a lab's hundred files stay one readable line.
  constexpr std::size_t MostNamed = 4;
  std::vector<const TNamedRun*> Drives;
  for (const TNamedRun& Named : Runs) {
    if (std::none_of(Drives.begin(), Drives.end(), [&Named](const TNamedRun* Listed) {
          return SameDrive(Listed->Run, Named.Run);
        })) {
      Drives.push_back(&Named);
    }
  }
  std::vector<std::string> Named;
  for (std::size_t Index = 0; Index < Drives.size() && Index < MostNamed; ++Index) {
    const TNamedRun& Run = *Drives[Index];
    Named.push_back(EscapeControlCharacters(Run.Name) + " = " +
                    EscapeControlCharacters(WarnedDriveText(Run.Run)));
  }
  if (Drives.size() > MostNamed) {
    Named.push_back("... (+" + std::to_string(Drives.size() - MostNamed) + ")");
  }
  std::string List;
  for (const std::string& Each : Named) {
    List += OneLine ? (List.empty() ? "" : ", ") + Each : "\n  " + Each;
  }
  return OneLine ? Localized("서로 다른 드라이브의 결과입니다: {0}", List)
                 : Localized("서로 다른 드라이브의 결과입니다:") + List;
}

namespace {

// What the read-back found, as the table says it.
std::string VerifyWord(const std::string& Key) {
  if (Key == "intact") {
    return Localized("이상 없음");
  }
  if (Key == "damaged") {
    return Localized("손상 있음");
  }
  if (Key == "partial") {
    return Localized("일부만 검증");
  }
  return Key;
}

}  // namespace

std::string DriveStateText(const std::string& State) {
  static const std::pair<const char*, const char*> Words[] = {
      {"waiting", "대기 중"},        {"writing", "쓰는 중"},
      {"verifying", "검증 중"},      {"deleting", "지우는 중"},
      {"cancelling", "취소하는 중"}, {"done", "정상 종료"},
      {"cancelled", "취소"},         {"failed", "실패"},
      {"refused", "거부됨"},         {"damaged", "손상 있음"},
      {"files left", "파일 남음"}};
  for (const auto& [Key, Korean] : Words) {
    if (State == Key) {
      return Localized(Korean);
    }
  }
  return State;
}

std::string DrivesTable(const std::vector<TDriveOutcome>& Drives, std::size_t Width) {
  std::vector<std::vector<std::string>> Rows = {
      {Localized("드라이브"), Localized("회차 수"), Localized("처리량 MiB/s"),
       Localized("평균 MiB/s"), Localized("캐시"), Localized("캐시 내 MiB/s"),
       Localized("캐시 이후 MiB/s"), Localized("느린 쓰기 %"), Localized("검증 결과"),
       Localized("종료")}};
  for (const TDriveOutcome& Drive : Drives) {
    const std::string Label = EscapeControlCharacters(Drive.Label);
    const std::string End = DriveStateText(Drive.End);
    if (Drive.Run == nullptr || Drive.Run->Passes.empty()) {
      Rows.push_back(
          {Label, "0", Missing, Missing, Missing, Missing, Missing, Missing, Missing, End});
      continue;
    }
    const TCompareRow Row = CompareRows({{Drive.Label, *Drive.Run}}).back();
    Rows.push_back({Label, std::to_string(Drive.Run->Passes.size()), SpeedText(Row.Throughput),
                    std::to_string(Row.MeanSpeed), CacheText(Row), SpeedOr(Row.InCacheSpeed),
                    SpeedOr(Row.PostCacheSpeed), FormatFixed(Row.SlowSharePct, 1, "."),
                    VerifyWord(Row.Verify), End});
  }
  std::string Wide = AlignedColumns(Rows);
  if (Width == 0 || WidestLine(Wide) <= Width) {
    return Wide;
  }
  // Too wide for the terminal: a block a drive, its label, then its figures.
  const std::vector<std::string> Titles(Rows.front().begin() + 1, Rows.front().end());
  std::vector<std::vector<std::string>> Figures;
  for (std::size_t Index = 1; Index < Rows.size(); ++Index) {
    Figures.emplace_back(Rows[Index].begin() + 1, Rows[Index].end());
  }
  const std::vector<std::string> Blocks = StackedPairs(Titles, Figures, Width, 2);
  std::string Out;
  for (std::size_t Index = 0; Index < Blocks.size(); ++Index) {
    Out += (Index == 0 ? "" : "\n") + Rows[Index + 1].front() + "\n" + Blocks[Index];
  }
  return Out;
}

std::string CsvCell(const std::string& Text) {
  // A text that a spreadsheet would take for a formula (a drive can name itself "=cmd|...")
  // is kept as text by a leading apostrophe.
  std::string Cell = Text;
  if (!Cell.empty() && std::string_view("=+-@\t\r").find(Cell.front()) != std::string::npos) {
    Cell.insert(0, "'");
  }
  if (Cell.find_first_of(",\"\r\n") == std::string::npos) {
    return Cell;
  }
  std::string Quoted = "\"";
  for (const char Char : Cell) {
    Quoted += Char == '"' ? std::string("\"\"") : std::string(1, Char);
  }
  return Quoted + "\"";
}

std::string CompareCsv(const std::vector<TNamedRun>& Runs) {
  const auto Number = [](const std::optional<double>& Value) {
    return Value ? FormatFixed(*Value, 1, ".") : std::string();
  };
  std::string Out =
      "run,drive,pass,throughput_mib_s,mean_mib_s,cache_mib,in_cache_mib_s,after_cache_mib_s,last_"
      "mib_s,slow_pct,"
      "slowest_1s_mib_s,end,drift_pct,vs_run1_pct\r\n";
  for (const TCompareRow& Row : CompareRows(Runs)) {
    std::string CacheCell;
    if (Row.CacheMiB) {
      CacheCell = Whole(*Row.CacheMiB);
    } else if (Row.Judged) {
      CacheCell = "0";
    }
    const std::vector<std::string> Cells = {CsvCell(Row.Run),
                                            CsvCell(Row.Drive),
                                            std::to_string(Row.Pass),
                                            FormatFixed(Row.Throughput, 1, "."),
                                            std::to_string(Row.MeanSpeed),
                                            CacheCell,
                                            Number(Row.InCacheSpeed),
                                            Number(Row.PostCacheSpeed),
                                            Number(Row.LastSpeed),
                                            FormatFixed(Row.SlowSharePct, 1, "."),
                                            Number(Row.Slowest1sSpeed),
                                            Row.End,
                                            Number(Row.DriftPct),
                                            Number(Row.VsFirstRunPct)};
    for (std::size_t Index = 0; Index < Cells.size(); ++Index) {
      Out += (Index == 0 ? "" : ",") + Cells[Index];
    }
    Out += "\r\n";
  }
  return Out;
}

TPlotFigure CompareFigure(const std::vector<TNamedRun>& Runs, TChartXAxis Axis) {
  TPlotFigure Figure;
  Figure.Title = Localized("Varnell: 실행 {0}개의 쓰기 속도", std::to_string(Runs.size()));
  SetXAxis(Figure, Axis);
  std::vector<std::string> Notes;
  std::size_t Rank = 0;
  std::size_t NotDrawn = 0;
  for (const TNamedRun& Named : Runs) {
    const TRunResult& Run = Named.Run;
    const TChartModel Model = NotDrawn == 0 ? ChartModelOf(Run) : TChartModel();
    std::vector<const TChartPass*> Passes;
    for (const TChartPass& Pass : Model.Earlier()) {
      Passes.push_back(&Pass);
    }
    if (!Model.Current().Writes.empty()) {
      Passes.push_back(&Model.Current());
    }
    if (NotDrawn > 0 || Figure.Curves.size() + Passes.size() > CompareMostCurves) {
      ++NotDrawn;
      continue;
    }
    std::string Caption = Named.Name + ": " + DriveText(Run);
    if (!Run.Passes.empty() && !Run.Passes.front().StartTime.empty()) {
      Caption += ", " + FormatIso8601ToMinute(Run.Passes.front().StartTime);
    }
    Figure.Caption.push_back(Caption);
    for (const TChartPass* Pass : Passes) {
      Figure.Curves.push_back({Localized("{0} {1}회차", Named.Name, std::to_string(Pass->Number)),
                               OnAxis(*Pass, Pass->Writes, Axis), false, TCurveKind::Pass, 0});
      // Each curve its own colour: the first solid blue, the others from the earlier passes'.
      Figure.Curves.back().Faint = Rank > 0;
      Figure.Curves.back().Rank = Rank > 0 ? Rank - 1 : 0;
      ++Rank;
      for (TPlotKnee Knee : KneesOf(*Pass, Axis)) {
        Knee.Label = Named.Name + " " + std::to_string(Pass->Number) + ": " + Knee.Label;
        Figure.Knees.push_back(std::move(Knee));
      }
    }
    if (const std::string Note = Model.LeftOutNote(); !Note.empty()) {
      Notes.push_back(Named.Name + ": " + Note);
    }
  }
  if (NotDrawn > 0) {
    Notes.push_back(Localized("차트에 없는 실행 {0}개", std::to_string(NotDrawn)));
  }
  for (const std::string& Note : Notes) {
    Figure.Note += (Figure.Note.empty() ? "" : "; ") + Note;
  }
  ClipToPercentile(Figure);
  return Figure;
}
