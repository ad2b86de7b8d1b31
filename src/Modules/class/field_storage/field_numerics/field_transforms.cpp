// field_transforms.cpp — rigid coordinate changes of field blocks and the direction and cylinder
// component frames.
#include <cmath>
#include <complex>

#include "class/field_storage/field_numerics/field_numerics.h"

namespace zoral {
namespace {

using cplx = std::complex<double>;
// Used for the distance from the z axis, and in one place for a squared length.
constexpr double kTiny = 1e-20;

double dot(const FieldVec3& a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool holds_e(const FIELD_BLOCK& b) { return b.e_h != 2; }
bool holds_h(const FIELD_BLOCK& b) { return b.e_h != 1; }

// v := (X.v, Y.v, Z.v) (into the system) or v1 X + v2 Y + v3 Z (back), real axes, no conjugation.
template <class T>
void rotate(T* v, const FieldVec3& x, const FieldVec3& y, const FieldVec3& z, bool into)
{
    // The old components are saved first, since each new one needs all three.
    const T a = v[0], b = v[1], c = v[2];
    if (into) {
        v[0] = x[0] * a + x[1] * b + x[2] * c;
        v[1] = y[0] * a + y[1] * b + y[2] * c;
        v[2] = z[0] * a + z[1] * b + z[2] * c;
    } else {
        // For orthonormal axes the transpose is the inverse, so this undoes the branch above. With
        // x = (0,1,0), y = (-1,0,0) and z = (0,0,1), the vector (0,1,0) becomes (1,0,0) going in
        // and (0,1,0) again coming back.
        for (int i = 0; i < 3; ++i)
            v[i] = a * x[static_cast<std::size_t>(i)] + b * y[static_cast<std::size_t>(i)] +
                   c * z[static_cast<std::size_t>(i)];
    }
}

// The components of (a, b, c) on three real unit vectors.
void project(cplx* v, const double* u1, const double* u2, const double* u3)
{
    const cplx a = v[0], b = v[1], c = v[2];
    v[0] = u1[0] * a + u1[1] * b + u1[2] * c;
    v[1] = u2[0] * a + u2[1] * b + u2[2] * c;
    v[2] = u3[0] * a + u3[1] * b + u3[2] * c;
}

}  // namespace

// Works in place in three passes: points and directions, then field vectors, then the far-field
// phase. The phase pass reads the points already moved by the first one, so the order matters.
void FIELD_CHANGE_COOR_SYS(FIELD_BLOCK& block, const FieldVec3& origin, const FieldVec3& x_axis,
                           const FieldVec3& y_axis, const FieldVec3& z_axis, int scope, int sense, int phase_mode)
{
    const bool into = sense == 1;
    const bool far = block.near_far == 2;
    // Far-field points are directions: a translation does not apply to them.
    const FieldVec3 shift = far ? FieldVec3{0.0, 0.0, 0.0} : origin;
    const int n = block.n_points;
    for (int i = 0; i < n; ++i) {
        double* p = block.point(i);
        // The shift comes before the rotation going in and after it coming back, because the
        // origin is given in base coordinates. With origin (1,0,0) and x = (0,1,0), y = (-1,0,0),
        // the point (1,2,0) becomes (0,2,0) and then (2,0,0).
        if (into) {
            for (int k = 0; k < 3; ++k)
                p[k] -= shift[static_cast<std::size_t>(k)];
            rotate(p, x_axis, y_axis, z_axis, true);
        } else {
            rotate(p, x_axis, y_axis, z_axis, false);
            for (int k = 0; k < 3; ++k)
                p[k] += shift[static_cast<std::size_t>(k)];
        }
        // Directions are only turned, never shifted, for near and far blocks alike.
        if (block.n_directions > 0)
            rotate(block.directions.data() + 3 * static_cast<std::size_t>(i), x_axis, y_axis, z_axis, into);
    }
    // With another scope the field vectors keep their old axes and no phase is applied.
    if (scope != 2)
        return;
    for (int i = 0; i < n; ++i) {
        if (holds_e(block))
            rotate(block.e_at(i), x_axis, y_axis, z_axis, into);
        if (holds_h(block))
            rotate(block.h.data() + 3 * static_cast<std::size_t>(i), x_axis, y_axis, z_axis, into);
    }
    if (!far || phase_mode == 2)
        return;
    // The pattern refers to a new phase centre: exp(-jk r.o) when it moves into the system at o.
    FieldVec3 o = origin;
    // The points are now in system axes, so the origin must be expressed there too before the dot
    // product. On the way back they are in base axes, as the origin already is.
    if (into)
        o = {dot(x_axis, origin.data()), dot(y_axis, origin.data()), dot(z_axis, origin.data())};
    for (int i = 0; i < n; ++i) {
        // An origin a quarter wavelength along the point's direction gives psi = pi/2, so the
        // factor is -j going in and +j coming back.
        double psi = block.wavenumber * dot(o, block.point(i));
        if (into)
            psi = -psi;
        const cplx turn(std::cos(psi), std::sin(psi));
        for (int k = 0; k < 3; ++k) {
            if (holds_e(block))
                block.e_at(i)[k] *= turn;
            if (holds_h(block))
                block.h[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(k)] *= turn;
        }
    }
}

void FIELD_ROTATE_TO_DIRECTION(FIELD_BLOCK& block)
{
    // Only the field changes: u is a local copy, and the block's points stay as they are.
    for (int i = 0; i < block.n_points; ++i) {
        const double* p = block.point(i);
        double u[3] = {p[0], p[1], p[2]};
        // A far-field point is used as given, so it must already have unit length.
        if (block.near_far != 2) {
            const double s2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
            // The squared length is tested, so a point nearer than 1e-10 to the origin counts as
            // +z.
            if (s2 < kTiny) {
                u[0] = 0.0, u[1] = 0.0, u[2] = 1.0;
            } else {
                const double r = std::sqrt(s2);
                u[0] /= r, u[1] /= r, u[2] /= r;
            }
        }
        // On the z axis the azimuth is taken as 0: u = +z gives the x, y and z axes unchanged, and
        // u = -z gives -x, y and -z.
        const double rho = std::hypot(u[0], u[1]);
        const double cp = rho >= kTiny ? u[0] / rho : 1.0;
        const double sp = rho >= kTiny ? u[1] / rho : 0.0;
        const double c = u[2], s = rho;
        // Columns of the rotation that turns z onto u about (-sin phi, cos phi, 0).
        const double co[3] = {c * cp * cp + sp * sp, (c - 1.0) * sp * cp, -s * cp};
        const double cross[3] = {(c - 1.0) * sp * cp, cp * cp + c * sp * sp, -s * sp};
        const double radial[3] = {s * cp, s * sp, c};
        if (holds_e(block))
            project(block.e_at(i), co, cross, radial);
        if (holds_h(block))
            project(block.h.data() + 3 * static_cast<std::size_t>(i), co, cross, radial);
    }
}

void FIELD_RHO_PHI_COMPONENTS(FIELD_BLOCK& block)
{
    // Near and far points are treated alike, since only x and y are used; on the axis phi_hat is y
    // and rho_hat is x.
    for (int i = 0; i < block.n_points; ++i) {
        const double* p = block.point(i);
        const double rho = std::hypot(p[0], p[1]);
        const double cp = rho >= kTiny ? p[0] / rho : 1.0;
        const double sp = rho >= kTiny ? p[1] / rho : 0.0;
        // The order phi, z, rho makes a right-handed triad, since phi_hat x z_hat = rho_hat.
        const double phi_hat[3] = {-sp, cp, 0.0};
        const double z_hat[3] = {0.0, 0.0, 1.0};
        const double rho_hat[3] = {cp, sp, 0.0};
        if (holds_e(block))
            project(block.e_at(i), phi_hat, z_hat, rho_hat);
        if (holds_h(block))
            project(block.h.data() + 3 * static_cast<std::size_t>(i), phi_hat, z_hat, rho_hat);
    }
}

}  // namespace zoral
