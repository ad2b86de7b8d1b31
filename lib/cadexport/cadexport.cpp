// cadexport.cpp — the CAD export layer over OpenCASCADE: one writer and one chain at a time.
#include "cadexport.h"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepBuilderAPI_MakeEdge2d.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepLib_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESModel.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Precision.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

// The 3D chain. Pieces join as GeomConvert_CompCurveToBSplineCurve joins them: each meets an end
// of the chain within tolerance (reversed where needed; where it meets both, it goes in front), and
// the knot they share is removed as far as the curve allows. But they join blocks of a few hundred
// poles, not the whole chain: a join copies the whole curve it joins, so that one curve of every
// piece so far would cost the square of the pieces. The blocks are joined pairwise, in order, when
// the whole curve is asked for.
class ProfileChain {
public:
    explicit ProfileChain(const Handle(Geom_BoundedCurve) & first) { blocks_.push_back({Block(first), 0.0}); }

    // False when the curve meets neither end of the chain within tolerance; it is then left out.
    bool add(const Handle(Geom_BoundedCurve) & curve, double tolerance)
    {
        Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(curve);
        piece = piece.IsNull() ? GeomConvert::CurveToBSplineCurve(curve, Convert_TgtThetaOver2)
                               : Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
        const Handle(Geom_BSplineCurve) front = front_curve(), back = back_curve();
        const gp_Pnt start = front->Pole(1), end = back->Pole(back->NbPoles());
        const gp_Pnt p1 = piece->Pole(1), pn = piece->Pole(piece->NbPoles());
        const bool before = start.Distance(p1) < tolerance || start.Distance(pn) < tolerance;
        const bool after = !before && (end.Distance(p1) < tolerance || end.Distance(pn) < tolerance);
        if (after) {
            if (back->NbPoles() < kBlockPoles)
                return blocks_.back().block.Add(piece, tolerance, true, true, 0);
            if (end.Distance(pn) < tolerance)
                piece->Reverse();
            blocks_.push_back({Block(piece), 0.0});
            blocks_[blocks_.size() - 2].tolerance_after = tolerance;
            return true;
        }
        if (!before)
            return false;
        if (front->NbPoles() < kBlockPoles)
            return blocks_.front().block.Add(piece, tolerance, false, true, 0);
        if (start.Distance(p1) < tolerance)
            piece->Reverse();
        blocks_.push_front({Block(piece), tolerance});
        return true;
    }

    // The whole chain as one curve: the blocks joined pairwise, each join at the tolerance of the
    // piece that met there.
    Handle(Geom_BSplineCurve) curve()
    {
        while (blocks_.size() > 1) {
            std::deque<Joined> joined;
            for (std::size_t i = 0; i < blocks_.size(); i += 2) {
                if (i + 1 < blocks_.size()) {
                    blocks_[i].block.Add(blocks_[i + 1].block.BSplineCurve(), blocks_[i].tolerance_after, true, true,
                                         0);
                    blocks_[i].tolerance_after = blocks_[i + 1].tolerance_after;
                }
                joined.push_back(std::move(blocks_[i]));
            }
            blocks_ = std::move(joined);
        }
        return blocks_.front().block.BSplineCurve();
    }

private:
    static constexpr int kBlockPoles = 256;
    using Block = GeomConvert_CompCurveToBSplineCurve;
    struct Joined {
        Block block;
        double tolerance_after;  // of the join with the next block
    };
    Handle(Geom_BSplineCurve) front_curve() const { return blocks_.front().block.BSplineCurve(); }
    Handle(Geom_BSplineCurve) back_curve() const { return blocks_.back().block.BSplineCurve(); }

    std::deque<Joined> blocks_;
};

struct CadState {
    int mode = 0;  // 1 = STEP, otherwise IGES
    std::unique_ptr<STEPControl_Writer> step;
    std::unique_ptr<IGESControl_Writer> iges;
    int chain_count = 0;
    int transferred = 0;                   // shapes handed to the writer since the export began
    std::string file_name, model_name;     // what the file's header names
    int write_error = 0;                   // the system's reason of the last failed write
    int widest_face_poles = 0;             // of the revolved shells' faces since the export began
    std::optional<ProfileChain> profile;   // the 3D chain
    Handle(BRepBuilderAPI_Sewing) sewing;  // the 2D chain
};

CadState& state()
{
    static CadState s;
    return s;
}

// The library's own progress lines would land in the middle of the program's console output; the
// layer prints nothing and leaves reporting to its callers.
void silence_library()
{
    static const bool silenced = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        return true;
    }();
    (void)silenced;
}

void drop_chains(CadState& s)
{
    s.profile.reset();
    s.sewing.Nullify();
    s.chain_count = 0;
}

// Runs one layer operation; an exception from the CAD library would otherwise end the program.
template <class Body>
void guarded(int& status, Body body)
{
    status = 0;
    try {
        body();
    } catch (const Standard_Failure&) {
        status = -1;
    } catch (const std::exception&) {  // std::bad_alloc among them
        status = -1;
    } catch (...) {
        status = -1;
    }
}

// Joins a curve to the profile chain, starting the chain when it is empty. A curve that touches
// neither end of the chain within tolerance is refused: leaving it out would write a shorter horn.
void join_3d(CadState& s, const Handle(Geom_BoundedCurve) & curve, double tolerance, int& status)
{
    if (s.chain_count == 0 || !s.profile) {
        s.profile.emplace(curve);
    } else if (!s.profile->add(curve, tolerance)) {
        status = zoral::cad_piece_apart;
        return;
    }
    ++s.chain_count;
}

void add_edge_2d(CadState& s, const TopoDS_Edge& edge, double tolerance)
{
    if (s.chain_count == 0 || s.sewing.IsNull())
        s.sewing = new BRepBuilderAPI_Sewing(tolerance, true, true, true, false);
    s.sewing->Add(edge);
    ++s.chain_count;
}

bool transfer(CadState& s, const TopoDS_Shape& shape, STEPControl_StepModelType model)
{
    const bool done = s.mode == 1 ? s.step && s.step->Transfer(shape, model, true) == IFSelect_RetDone
                                  : s.iges && s.iges->AddShape(shape);
    if (done)
        ++s.transferred;
    return done;
}

// The curve over [v1, v2] alone: the poles whose basis functions reach into that range, with their
// stretch of the flat knot sequence, clamped at both ends. The same points at the same parameters
// as the whole curve there, in storage of the span's size rather than the curve's.
Handle(Geom_BSplineCurve) span_of(const Handle(Geom_BSplineCurve) & curve, double v1, double v2)
{
    const int p = curve->Degree();
    const TColStd_Array1OfReal& flat = curve->KnotSequence();  // poles + p + 1 entries
    const TColgp_Array1OfPnt& poles = curve->Poles();
    const TColStd_Array1OfReal* weights = curve->Weights();
    const int lo = flat.Lower(), hi = flat.Upper();
    // The last flat knot at v1 (the span [v1, ...) starts there) and the first at v2.
    const int a = static_cast<int>(std::upper_bound(&flat(lo), &flat(hi) + 1, v1) - &flat(lo)) - 1 + lo;
    const int b = static_cast<int>(std::lower_bound(&flat(lo), &flat(hi) + 1, v2) - &flat(lo)) + lo;
    const int first = a - p, last = b + p;  // the flat knots kept; spans a..b-1 use poles a-p..b-1
    const int n_poles = last - first - p;
    if (first < lo || last > hi || n_poles < p + 1 || !(v1 < v2)) {
        // Not a stretch between knots of a clamped curve (never made by the chain): cut a copy.
        Handle(Geom_BSplineCurve) whole = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
        whole->Segment(v1, v2);
        return whole;
    }
    TColgp_Array1OfPnt local_poles(1, n_poles);
    TColStd_Array1OfReal local_weights(1, n_poles);
    for (int i = 1; i <= n_poles; ++i) {
        const int global = first - lo + poles.Lower() + i - 1;
        local_poles(i) = poles(global);
        local_weights(i) = weights ? (*weights)(global) : 1.0;
    }
    // Knot values with their multiplicities from the flat stretch.
    int n_knots = 1;
    for (int i = first + 1; i <= last; ++i)
        n_knots += flat(i) != flat(i - 1) ? 1 : 0;
    TColStd_Array1OfReal knots(1, n_knots);
    TColStd_Array1OfInteger mults(1, n_knots);
    int k = 1;
    knots(1) = flat(first);
    mults(1) = 1;
    for (int i = first + 1; i <= last; ++i) {
        if (flat(i) == flat(i - 1)) {
            ++mults(k);
        } else {
            ++k;
            knots(k) = flat(i);
            mults(k) = 1;
        }
    }
    Handle(Geom_BSplineCurve) span = weights ? new Geom_BSplineCurve(local_poles, local_weights, knots, mults, p)
                                             : new Geom_BSplineCurve(local_poles, knots, mults, p);
    span->Segment(v1, v2);
    return span;
}

// The shell of the profile revolved about the axis, with a face for each stretch of the profile
// between its breaks in curvature (where the profile is less than twice differentiable: the
// corners and the ends of its pieces). Each face is the surface of revolution of its own stretch,
// so that the shell and the file it is written to grow with the profile's length; one surface of
// the whole profile copied into every face would make both grow with its square. The faces share
// their circles with their neighbours, and each its seam with itself.
TopoDS_Shell revolved_shell(const Handle(Geom_BSplineCurve) & curve, const gp_Ax1& axis)
{
    const Handle(Geom_SurfaceOfRevolution) whole = new Geom_SurfaceOfRevolution(curve, axis);
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    whole->Bounds(u1, u2, v1, v2);
    // The surface's own breaks: those of the profile (v), none around the axis (u, periodic).
    GeomAdaptor_Surface adaptor(whole, u1, u2, v1, v2);
    const int nv = adaptor.NbVIntervals(GeomAbs_C2);
    TColStd_Array1OfReal v(1, nv + 1);
    adaptor.VIntervals(v, GeomAbs_C2);

    const double tol = Precision::Confusion();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    const Handle(Geom2d_Line) seam_at_u1 = new Geom2d_Line(gp_Pnt2d(u1, 0.0), gp_Dir2d(0.0, 1.0));
    const Handle(Geom2d_Line) seam_at_u2 = new Geom2d_Line(gp_Pnt2d(u2, 0.0), gp_Dir2d(0.0, 1.0));
    // The circle at v(1), the bottom of the first face, closed on its one vertex.
    TopoDS_Vertex bottom_vertex;
    builder.MakeVertex(bottom_vertex, whole->Value(u1, v(1)), tol);
    TopoDS_Edge bottom;
    builder.MakeEdge(bottom);
    builder.Add(bottom, bottom_vertex.Oriented(TopAbs_FORWARD));
    builder.Add(bottom, bottom_vertex.Oriented(TopAbs_REVERSED));
    for (int i = 1; i <= nv; ++i) {
        TopoDS_Vertex top_vertex;
        builder.MakeVertex(top_vertex, whole->Value(u1, v(i + 1)), tol);
        TopoDS_Edge seam, top;
        builder.MakeEdge(seam);
        builder.Add(seam, bottom_vertex.Oriented(TopAbs_FORWARD));
        builder.Add(seam, top_vertex.Oriented(TopAbs_REVERSED));
        builder.MakeEdge(top);
        builder.Add(top, top_vertex.Oriented(TopAbs_FORWARD));
        builder.Add(top, top_vertex.Oriented(TopAbs_REVERSED));

        TopoDS_Face face;
        builder.MakeFace(face, new Geom_SurfaceOfRevolution(span_of(curve, v(i), v(i + 1)), axis), tol);
        builder.UpdateEdge(seam, seam_at_u2, seam_at_u1, face, tol);
        builder.Range(seam, face, v(i), v(i + 1));
        builder.UpdateEdge(bottom, new Geom2d_Line(gp_Pnt2d(0.0, v(i)), gp_Dir2d(1.0, 0.0)), face, tol);
        builder.Range(bottom, face, u1, u2);
        builder.UpdateEdge(top, new Geom2d_Line(gp_Pnt2d(0.0, v(i + 1)), gp_Dir2d(1.0, 0.0)), face, tol);
        builder.Range(top, face, u1, u2);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        builder.Add(wire, seam.Oriented(TopAbs_REVERSED));
        builder.Add(wire, bottom.Oriented(TopAbs_FORWARD));
        builder.Add(wire, seam.Oriented(TopAbs_FORWARD));
        builder.Add(wire, top.Oriented(TopAbs_REVERSED));
        builder.Add(face, wire);
        builder.Add(shell, face);
        bottom = top;
        bottom_vertex = top_vertex;
    }
    BRepLib::BuildCurves3d(shell, tol);
    BRepLib::EncodeRegularity(shell);
    shell.Closed(BRep_Tool::IsClosed(shell));
    // A circle on the axis has no length: it is marked so, as the readers expect.
    for (TopExp_Explorer it(shell, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        double first = 0, last = 0, actual = 0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, first, last);
        builder.Degenerated(edge, BRepLib_MakeFace::IsDegenerated(c, tol, actual));
    }
    return shell;
}

}  // namespace

namespace {

// True when every coordinate is finite and within the extent; status cad_out_of_extent otherwise.
bool within_extent(const double* values, std::size_t count, int& status)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!(std::fabs(values[i]) <= zoral::cad_max_extent_mm)) {
            status = zoral::cad_out_of_extent;
            return false;
        }
    return true;
}

// The most poles of the curve that sweeps one face of the shell (0 for a shell of none): each face
// carries its own stretch of the profile, a few poles however long the profile is.
int widest_face_poles(const TopoDS_Shell& shell)
{
    int widest = 0;
    for (TopExp_Explorer it(shell, TopAbs_FACE); it.More(); it.Next()) {
        const auto surface = Handle(Geom_SurfaceOfRevolution)::DownCast(BRep_Tool::Surface(TopoDS::Face(it.Current())));
        Handle(Geom_BSplineCurve) sweep;
        if (!surface.IsNull())
            sweep = Handle(Geom_BSplineCurve)::DownCast(surface->BasisCurve());
        if (!sweep.IsNull())
            widest = std::max(widest, sweep->NbPoles());
    }
    return widest;
}

Handle(TCollection_HAsciiString) header_text(const std::string& text)
{
    return new TCollection_HAsciiString(text.c_str());
}

// The STEP header names the file and the horn it holds, where the library puts its own placeholder
// texts; nobody is named as its author or organisation.
void name_step_header(const CadState& s)
{
    APIHeaderSection_MakeHeader header(s.step->Model());
    header.SetName(header_text(s.file_name));
    header.SetDescriptionValue(1, header_text(s.model_name.empty() ? "" : "horn " + s.model_name));
    header.SetAuthorValue(1, header_text(""));
    header.SetOrganizationValue(1, header_text(""));
    header.SetOriginatingSystem(header_text("ZORAL"));
    header.SetAuthorisation(header_text(""));
}

// The same for the IGES global section: the file's name, the horn as the sender's product, no
// author or company.
void name_iges_header(const CadState& s)
{
    const Handle(IGESData_IGESModel)& model = s.iges->Model();
    IGESData_GlobalSection global = model->GlobalSection();
    global.SetFileName(header_text(s.file_name));
    global.SetSendName(header_text(s.model_name));
    global.SetReceiveName(header_text(s.model_name));
    global.SetAuthorName(header_text(""));
    global.SetCompanyName(header_text(""));
    model->SetGlobalSection(global);
}

}  // namespace

void zoral::cad_export_begin(double tolerance, int mode, int& status)
{
    guarded(status, [&] {
        silence_library();
        CadState& s = state();
        s.step.reset();
        s.iges.reset();
        drop_chains(s);
        s.transferred = 0;
        s.widest_face_poles = 0;
        s.file_name.clear();
        s.model_name.clear();
        s.mode = mode;
        if (mode == 1) {
            s.step = std::make_unique<STEPControl_Writer>();
            s.step->SetTolerance(tolerance);
        } else {
            IGESControl_Controller::Init();
            s.iges = std::make_unique<IGESControl_Writer>("MM", 0);
        }
    });
}

void zoral::cad_add_line_3d(const double segment[6], double tolerance, int& status)
{
    status = 0;
    if (!within_extent(segment, 6, status))
        return;
    guarded(status, [&] {
        const gp_Pnt p1(segment[0], segment[1], segment[2]);
        const gp_Pnt p2(segment[3], segment[4], segment[5]);
        const double length = p1.Distance(p2);
        if (!(length > 0))
            return;  // a degenerate segment carries no geometry
        Handle(Geom_Line) line = new Geom_Line(p1, gp_Dir(gp_Vec(p1, p2)));
        Handle(Geom_TrimmedCurve) piece = new Geom_TrimmedCurve(line, 0.0, length, true);
        join_3d(state(), piece, tolerance, status);
    });
}

void zoral::cad_add_interpolated_curve_3d(int n, const double* points, double tolerance, int& status)
{
    status = 0;
    if (n <= 1) {
        status = 1;
        return;
    }
    if (!within_extent(points, 3 * static_cast<std::size_t>(n), status))
        return;
    guarded(status, [&] {
        Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, n);
        for (int i = 0; i < n; ++i)
            poles->SetValue(i + 1, gp_Pnt(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
        GeomAPI_Interpolate interpolate(poles, false, tolerance);  // throws on points within tolerance
        interpolate.Perform();
        if (!interpolate.IsDone()) {
            status = -1;
            return;
        }
        join_3d(state(), interpolate.Curve(), tolerance, status);
    });
}

void zoral::cad_revolve_and_transfer(const double axis[6], int& status)
{
    status = 0;
    if (!within_extent(axis, 6, status))
        return;
    guarded(status, [&] {
        CadState& s = state();
        if (s.chain_count <= 0 || !s.profile)
            return;
        const gp_Pnt a(axis[0], axis[1], axis[2]);
        const gp_Pnt b(axis[3], axis[4], axis[5]);
        const gp_Ax1 ax(a, gp_Dir(gp_Vec(a, b)));
        Handle(Geom_BSplineCurve) curve = s.profile->curve();
        drop_chains(s);
        const TopoDS_Shell shell = revolved_shell(curve, ax);
        s.widest_face_poles = std::max(s.widest_face_poles, widest_face_poles(shell));
        if (!transfer(s, shell, STEPControl_ShellBasedSurfaceModel))
            status = -1;
    });
}

void zoral::cad_add_line_2d(const double segment[4], double tolerance, int& status)
{
    status = 0;
    if (!within_extent(segment, 4, status))
        return;
    guarded(status, [&] {
        const gp_Pnt2d p1(segment[0], segment[1]);
        const gp_Pnt2d p2(segment[2], segment[3]);
        const double length = p1.Distance(p2);
        if (!(length > 0))
            return;
        Handle(Geom2d_Line) line = new Geom2d_Line(p1, gp_Dir2d(gp_Vec2d(p1, p2)));
        Handle(Geom2d_TrimmedCurve) piece = new Geom2d_TrimmedCurve(line, 0.0, length, true);
        BRepBuilderAPI_MakeEdge2d edge(piece);
        if (!edge.IsDone()) {
            status = -1;
            return;
        }
        add_edge_2d(state(), edge.Edge(), tolerance);
    });
}

void zoral::cad_add_interpolated_curve_2d(int n, const double* points, double tolerance, int& status)
{
    status = 0;
    if (n <= 1) {
        status = 1;
        return;
    }
    if (!within_extent(points, 2 * static_cast<std::size_t>(n), status))
        return;
    guarded(status, [&] {
        Handle(TColgp_HArray1OfPnt2d) poles = new TColgp_HArray1OfPnt2d(1, n);
        for (int i = 0; i < n; ++i)
            poles->SetValue(i + 1, gp_Pnt2d(points[2 * i], points[2 * i + 1]));
        Geom2dAPI_Interpolate interpolate(poles, false, tolerance);
        interpolate.Perform();
        if (!interpolate.IsDone()) {
            status = -1;
            return;
        }
        BRepBuilderAPI_MakeEdge2d edge(interpolate.Curve());
        if (!edge.IsDone()) {
            status = -1;
            return;
        }
        add_edge_2d(state(), edge.Edge(), tolerance);
    });
}

void zoral::cad_transfer_sewn_2d(int& status)
{
    guarded(status, [&] {
        CadState& s = state();
        if (s.chain_count <= 0 || s.sewing.IsNull())
            return;
        s.sewing->Perform();
        TopoDS_Shape shape = s.sewing->SewedShape();
        drop_chains(s);
        // Edges made in the plane carry only their 2D curve; the writers need the 3D one.
        BRepLib::BuildCurves3d(shape);
        if (!transfer(s, shape, STEPControl_GeometricCurveSet))
            status = -1;
    });
}

void zoral::cad_write_file(const char* name, int name_length, int& status)
{
    guarded(status, [&] {
        CadState& s = state();
        const std::string file(name, name_length > 0 ? static_cast<std::size_t>(name_length) : 0);
        if ((s.step || s.iges) && s.transferred == 0) {
            s.step.reset();
            s.iges.reset();
            status = zoral::cad_nothing_to_write;
            return;
        }
        bool written = false;
        s.write_error = 0;
        errno = 0;  // what the library's last failed system call leaves is the reason given
        if (s.mode == 1 && s.step) {
            name_step_header(s);
            written = s.step->Write(file.c_str()) == IFSelect_RetDone;
        } else if (s.mode != 1 && s.iges) {
            s.iges->ComputeModel();
            name_iges_header(s);
            written = s.iges->Write(file.c_str(), false);
        }
        s.step.reset();
        s.iges.reset();
        if (!written) {
            s.write_error = errno > 0 ? errno : 0;
            status = -1;
        }
    });
}

void zoral::cad_name_header(const char* file_name, const char* model_name)
{
    CadState& s = state();
    s.file_name = file_name ? file_name : "";
    s.model_name = model_name ? model_name : "";
}

int zoral::cad_write_error() { return state().write_error; }

int zoral::cad_widest_face_poles() { return state().widest_face_poles; }

int zoral::cad_chain_count() { return state().chain_count; }
