// cadexport.cpp — the CAD export layer over OpenCASCADE: one writer and one chain at a time.
#include "cadexport.h"

#include <BRepBuilderAPI_MakeEdge2d.hxx>
#include <BRepBuilderAPI_MakeShell.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <cerrno>
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace {

struct CadState {
    int mode = 0;  // 1 = STEP, otherwise IGES
    std::unique_ptr<STEPControl_Writer> step;
    std::unique_ptr<IGESControl_Writer> iges;
    int chain_count = 0;
    int transferred = 0;                                         // shapes handed to the writer since the export began
    std::optional<GeomConvert_CompCurveToBSplineCurve> profile;  // the 3D chain
    Handle(BRepBuilderAPI_Sewing) sewing;                        // the 2D chain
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
        s.profile.emplace(curve, Convert_TgtThetaOver2);
    } else if (!s.profile->Add(curve, tolerance, false, true, 0)) {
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
        Handle(Geom_BSplineCurve) curve = s.profile->BSplineCurve();
        drop_chains(s);
        Handle(Geom_SurfaceOfRevolution) surface = new Geom_SurfaceOfRevolution(curve, ax);
        BRepBuilderAPI_MakeShell shell(surface, false);
        if (!shell.IsDone() || !transfer(s, shell.Shell(), STEPControl_ShellBasedSurfaceModel))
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
        errno = 0;  // what the library's last failed system call leaves is the reason given
        if (s.mode == 1 && s.step)
            written = s.step->Write(file.c_str()) == IFSelect_RetDone;
        else if (s.mode != 1 && s.iges) {
            s.iges->ComputeModel();
            written = s.iges->Write(file.c_str(), false);
        }
        s.step.reset();
        s.iges.reset();
        if (!written)
            status = errno > 0 ? errno : -1;
    });
}

int zoral::cad_chain_count() { return state().chain_count; }
