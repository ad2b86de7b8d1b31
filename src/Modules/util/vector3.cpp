// vector3.cpp — three-dimensional vector algebra and frame changes of points, directions and
// complex field vectors.
#include "util/vector3.h"

#include <cmath>
#include <limits>

namespace zoral {
namespace {

// One vector by the mode table; sums in double also for single-precision callers.
template <class V>
void transform(const V& o, const V& x, const V& y, const V& z, int mode, const double p[3], double q[3])
{
    // Modes 1 and 2 take dot products with the axes, modes 3 and 4 sum the axes weighted by p. One
    // undoes the other only while x, y, z are orthonormal, which is not checked here. With o =
    // (1,0,0), x = (0,1,0), y = (-1,0,0), z = (0,0,1), mode 2 turns p = (1,2,0) into d = (0,2,0)
    // and q = (2,0,0); mode 4 turns (2,0,0) back into (1,2,0).
    if (mode == 1 || mode == 2) {
        double d[3] = {p[0], p[1], p[2]};
        if (mode == 2)
            for (int k = 0; k < 3; ++k)
                d[k] -= o[k];
        // The axes may be float; widening them first keeps each product and sum in double.
        q[0] = double(x[0]) * d[0] + double(x[1]) * d[1] + double(x[2]) * d[2];
        q[1] = double(y[0]) * d[0] + double(y[1]) * d[1] + double(y[2]) * d[2];
        q[2] = double(z[0]) * d[0] + double(z[1]) * d[1] + double(z[2]) * d[2];
    } else {
        // q[k] is written while p is still needed for the next k, so p and q must be different
        // arrays. The callers pass local ones.
        for (int k = 0; k < 3; ++k)
            q[k] = p[0] * x[k] + p[1] * y[k] + p[2] * z[k] + (mode == 4 ? double(o[k]) : 0.0);
    }
}

// T is the type of the stored numbers, V that of the origin and axes. The counter is long long
// because the grid routine can pass a count beyond int.
template <class T, class V>
void transform_array(long long count, const V& o, const V& x, const V& y, const V& z, int mode, const T* p, T* q)
{
    if (mode < 1 || mode > 4)
        return;
    for (long long i = 0; i < count; ++i) {
        const double in[3] = {double(p[3 * i]), double(p[3 * i + 1]), double(p[3 * i + 2])};
        double out[3];
        transform(o, x, y, z, mode, in, out);  // whole vector read first: q may be p
        // Rounding to T happens once per component, after the sums are complete.
        for (int k = 0; k < 3; ++k)
            q[3 * i + k] = static_cast<T>(out[k]);
    }
}

// The origin is tested explicitly because atan2 looks at the sign of zero: atan2(0.0, -0.0) is pi,
// not 0.
double azimuth(double x, double y) { return x == 0.0 && y == 0.0 ? 0.0 : std::atan2(y, x); }

}  // namespace

void VEC3_SET(double x, double y, double z, Vec3& v) { v = {x, y, z}; }
void VEC3_ASSIGN(Vec3& v, double x, double y, double z) { v = {x, y, z}; }

void VEC3_CROSS(const Vec3& a, const Vec3& b, Vec3& c)
{
    // The braces build a complete temporary before c is assigned, so c may be a or b. The product
    // is right-handed: (1,0,0) x (0,1,0) = (0,0,1).
    c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double VEC3_NORM(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
double VEC3_DOT(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void VEC3_DOT_TO(const Vec3& a, const Vec3& b, double& s) { s = VEC3_DOT(a, b); }
void VEC3_DIFF(const Vec3& a, const Vec3& b, Vec3& c) { c = {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

void VEC3_UNIT(const Vec3& a, Vec3& u, double& length, int& zero_flag)
{
    const double sq = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
    // The test is on the square, so a vector whose squares underflow, such as (1e-170, 0, 0), also
    // counts as zero. A NaN component fails the test and goes on to give a NaN length with flag 0.
    if (sq <= 0.0) {
        length = 0.0;
        u = {0.0, 0.0, 0.0};
        zero_flag = 1;
        return;
    }
    length = std::sqrt(sq);
    u = {a[0] / length, a[1] / length, a[2] / length};
    zero_flag = 0;
}

void CVEC3_DOT_REAL(const cplx e[3], const Vec3& d, double s[2])
{
    const cplx sum = e[0] * d[0] + e[1] * d[1] + e[2] * d[2];
    s[0] = sum.real();
    s[1] = sum.imag();
}

void CVEC3_CROSS(const cplx p[3], const cplx q[3], cplx r[3])
{
    // All three components are finished before r is written, so r may be p or q.
    const cplx a = p[1] * q[2] - p[2] * q[1], b = p[2] * q[0] - p[0] * q[2], c = p[0] * q[1] - p[1] * q[0];
    r[0] = a;
    r[1] = b;
    r[2] = c;
}

void VEC3_CVEC3_CROSS(const Vec3& a, const cplx q[3], cplx r[3])
{
    const cplx x = a[1] * q[2] - a[2] * q[1], y = a[2] * q[0] - a[0] * q[2], z = a[0] * q[1] - a[1] * q[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}

void VEC3_TO_SPHERICAL(double x, double y, double z, double& r, double& theta, double& phi)
{
    r = std::sqrt(x * x + y * y + z * z);
    if (r == 0.0) {
        theta = 0.0;
        phi = 0.0;
        return;
    }
    // atan2 of the distance from the z axis and z stays accurate near the poles and needs no
    // division by r, unlike an arc cosine of z/r. For (0,0,-2) this gives r = 2, theta = pi, phi =
    // 0.
    theta = std::atan2(std::sqrt(x * x + y * y), z);
    phi = azimuth(x, y);
}

void VEC2_POLAR(double x, double y, double& rho, double& phi)
{
    rho = std::sqrt(x * x + y * y);
    phi = azimuth(x, y);
}

// Taken straight from the library, so unlike TINY_REAL it needs no NUM_CONSTANTS_INIT beforehand.
double TINY_REAL_VALUE() { return std::numeric_limits<double>::min(); }

void VEC3_TRANSFORM(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int mode, const Vec3& p, Vec3& q)
{
    if (mode < 1 || mode > 4)
        mode = mode < 3 ? 2 : 4;
    // Working on local copies lets q be the same vector as p in every mode.
    const double in[3] = {p[0], p[1], p[2]};
    double out[3];
    transform(o, x, y, z, mode, in, out);
    q = {out[0], out[1], out[2]};
}

void VEC3_TRANSFORM_ARRAY(int n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int mode, const double* p,
                          double* q)
{
    transform_array<double>(n, o, x, y, z, mode, p, q);
}

void VEC3_TRANSFORM_ARRAY_SP(int n, const Vec3f& o, const Vec3f& x, const Vec3f& y, const Vec3f& z, int mode,
                             const float* p, float* q)
{
    transform_array<float>(n, o, x, y, z, mode, p, q);
}

void VEC3_TRANSFORM_GRID_SP(int m, int n, const Vec3f& o, const Vec3f& x, const Vec3f& y, const Vec3f& z, int mode,
                            const float* p, float* q)
{
    if (m <= 0 || n <= 0)
        return;
    // The product is formed in long long: 50000 x 50000 vectors are 2500000000, more than a 32-bit
    // int holds.
    transform_array<float>(static_cast<long long>(m) * n, o, x, y, z, mode, p, q);
}

// Rotates a complex field vector as transform does a real one, then applies the phase of the
// origin. Both d and o are read in the base system whichever way the field is turned, and d is not
// normalised here.
void CVEC3_TRANSFORM(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& d, double k, int mode,
                     const cplx e[3], cplx f[3])
{
    if (mode < 1 || mode > 4)
        return;
    // The input is copied and f is written last, so f may be e.
    const cplx in[3] = {e[0], e[1], e[2]};
    cplx out[3];
    if (mode <= 2) {
        out[0] = x[0] * in[0] + x[1] * in[1] + x[2] * in[2];
        out[1] = y[0] * in[0] + y[1] * in[1] + y[2] * in[2];
        out[2] = z[0] * in[0] + z[1] * in[1] + z[2] * in[2];
    } else {
        for (int c = 0; c < 3; ++c)
            out[c] = in[0] * x[c] + in[1] * y[c] + in[2] * z[c];
    }
    if (mode == 2 || mode == 4) {
        // The origin enters only as the phase of the shift along the observation direction.
        const double alpha = (mode == 2 ? -k : k) * VEC3_DOT(o, d);
        const cplx phase(std::cos(alpha), std::sin(alpha));
        for (cplx& c : out)
            c *= phase;
    }
    for (int c = 0; c < 3; ++c)
        f[c] = out[c];
}

void CVEC3_TRANSFORM_ARRAY(int n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, const double* d, double k,
                           int mode, const cplx* e, cplx* f)
{
    if (mode < 1 || mode > 4)
        return;
    for (int i = 0; i < n; ++i) {
        const Vec3 di{d[3 * i], d[3 * i + 1], d[3 * i + 2]};
        CVEC3_TRANSFORM(o, x, y, z, di, k, mode, e + 3 * i, f + 3 * i);
    }
}

// The scratch argument is neither read nor written; the angles go directly to the outputs.
void VEC3_ANGLES_ARRAY(int n, const double* p, double* theta, double* phi, double* /*w*/)
{
    for (int i = 0; i < n; ++i) {
        const double x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
        theta[i] = std::atan2(std::sqrt(x * x + y * y), z);
        phi[i] = azimuth(x, y);
    }
}

void VEC3_SPHERICAL_ARRAY(int n, const double* p, double* r, double* theta, double* phi, double* w)
{
    for (int i = 0; i < n; ++i) {
        const double x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
        r[i] = std::sqrt(x * x + y * y + z * z);
    }
    // The angles are computed from p in a second pass, so p must still be intact after r has been
    // filled.
    VEC3_ANGLES_ARRAY(n, p, theta, phi, w);
}

void VEC3_POLAR_ARRAY(int n, const double* p, double* rho, double* phi, double* /*w*/)
{
    // Vectors are stepped over three numbers at a time, though z plays no part in the result.
    for (int i = 0; i < n; ++i) {
        const double x = p[3 * i], y = p[3 * i + 1];
        rho[i] = std::sqrt(x * x + y * y);
        phi[i] = azimuth(x, y);
    }
}

}  // namespace zoral
