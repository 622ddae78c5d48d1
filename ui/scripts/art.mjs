// Draws the valley behind the Today hero, onboarding and the float from code: sky, sun or moon,
// four ranges of hills, and a separate mist layer that the page fades out as wins are done.
// Each base comes as a clear and a mist picture, in a full, a middle and a small size, written as
// WebP to src/assets/art/. Run with `npm run art`; the output is committed.
import sharp from 'sharp';
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const OUT = fileURLToPath(new URL('../src/assets/art/', import.meta.url));
const WIDTH = 1600;
const HEIGHT = 900;
const MARGIN = 160;
const SIZES = [
  { suffix: '', width: 1600, quality: 70 },
  { suffix: '-m', width: 960, quality: 70 },
  { suffix: '-s', width: 480, quality: 72 },
];

const BASES = {
  'light-day': {
    sky: ['#cfe0da', '#e6ede4', '#f6f1e2'],
    glow: { x: 0.7, y: 0.3, r: 0.35, color: '#fff8e6', opacity: 0.9 },
    body: { x: 0.72, y: 0.28, r: 34, color: '#fffaf0', opacity: 0.85 },
    hills: ['#b7cbbd', '#96b39f', '#749883', '#5a7d68'],
    mist: '#ffffff',
    mistOpacity: 0.85,
  },
  'dark-dawn': {
    sky: ['#15222b', '#4a4a52', '#c99677'],
    glow: { x: 0.66, y: 0.5, r: 0.4, color: '#f0b689', opacity: 0.55 },
    body: { x: 0.66, y: 0.47, r: 30, color: '#f6cfa4', opacity: 0.9 },
    hills: ['#3a4146', '#28312f', '#1b2522', '#111a17'],
    mist: '#d8c6b6',
    mistOpacity: 0.55,
  },
  'dark-day': {
    sky: ['#1d3440', '#3c5c63', '#86a6a0'],
    glow: { x: 0.7, y: 0.25, r: 0.35, color: '#d9e6d8', opacity: 0.35 },
    body: { x: 0.72, y: 0.24, r: 28, color: '#eef2e6', opacity: 0.6 },
    hills: ['#3e5a55', '#2d4640', '#203530', '#142420'],
    mist: '#cfdcd6',
    mistOpacity: 0.5,
  },
  'dark-dusk': {
    sky: ['#141a2c', '#3d3248', '#b06e58'],
    glow: { x: 0.6, y: 0.55, r: 0.42, color: '#e08a62', opacity: 0.5 },
    body: { x: 0.6, y: 0.52, r: 32, color: '#f2a878', opacity: 0.85 },
    hills: ['#3b3242', '#2a2631', '#1c1d23', '#111517'],
    mist: '#c9a9a0',
    mistOpacity: 0.45,
  },
  'dark-night': {
    sky: ['#05090f', '#0c1522', '#1a2a3c'],
    glow: { x: 0.74, y: 0.24, r: 0.22, color: '#9fb6c9', opacity: 0.18 },
    body: { x: 0.74, y: 0.22, r: 22, color: '#e6ecef', opacity: 0.9 },
    hills: ['#17242b', '#111c21', '#0c1518', '#070e10'],
    mist: '#8fa3ad',
    mistOpacity: 0.35,
    stars: true,
  },
};

// A small deterministic generator, so every run draws the same valley.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The four ranges, far to near. Each dips towards the valley floor at 62% across.
const RANGES = [
  { base: 0.5, depth: 0.07, amp: 0.05, seed: 11 },
  { base: 0.6, depth: 0.1, amp: 0.06, seed: 23 },
  { base: 0.72, depth: 0.12, amp: 0.05, seed: 37 },
  { base: 0.84, depth: 0.1, amp: 0.04, seed: 53 },
];

function ridge({ base, depth, amp, seed }) {
  const next = random(seed);
  const waves = Array.from({ length: 4 }, (_, i) => ({
    f: (i + 1) * (1.2 + next()),
    p: next() * Math.PI * 2,
    a: amp / (i + 1),
  }));
  const points = [];
  for (let i = 0; i <= 64; i++) {
    const x = i / 64;
    const valley = depth * Math.exp(-((x - 0.62) ** 2) / 0.03);
    const side = 0.12 * Math.abs(x - 0.62) ** 1.5;
    const wave = waves.reduce((sum, w) => sum + w.a * Math.sin(w.f * Math.PI * 2 * x + w.p), 0);
    points.push([x * WIDTH, (base - side + valley * -1 + valley * 2 + wave) * HEIGHT]);
  }
  // Smooth path through the points with quadratic midpoints.
  let d = `M0 ${HEIGHT} L${points[0][0].toFixed(1)} ${points[0][1].toFixed(1)}`;
  for (let i = 1; i < points.length; i++) {
    const [x0, y0] = points[i - 1];
    const [x1, y1] = points[i];
    d += ` Q${x0.toFixed(1)} ${y0.toFixed(1)} ${((x0 + x1) / 2).toFixed(1)} ${((y0 + y1) / 2).toFixed(1)}`;
  }
  d += ` L${WIDTH} ${points.at(-1)[1].toFixed(1)} L${WIDTH} ${HEIGHT} Z`;
  return d;
}

function stars() {
  const next = random(97);
  let out = '';
  for (let i = 0; i < 140; i++) {
    const x = next() * WIDTH;
    const y = next() * HEIGHT * 0.5;
    const r = 0.6 + next() * 1.1;
    out += `<circle cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" r="${r.toFixed(2)}" fill="#e8eef2" opacity="${(0.25 + next() * 0.6).toFixed(2)}"/>`;
  }
  return out;
}

function clearSvg(art) {
  const [top, middle, horizon] = art.sky;
  const { glow, body } = art;
  const hills = RANGES.map((range, i) => `<path d="${ridge(range)}" fill="${art.hills[i]}"/>`).join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" viewBox="0 0 ${WIDTH} ${HEIGHT}">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="${top}"/><stop offset="0.45" stop-color="${middle}"/><stop offset="0.75" stop-color="${horizon}"/>
    </linearGradient>
    <radialGradient id="glow" cx="${glow.x}" cy="${glow.y}" r="${glow.r}">
      <stop offset="0" stop-color="${glow.color}" stop-opacity="${glow.opacity}"/><stop offset="1" stop-color="${glow.color}" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect width="${WIDTH}" height="${HEIGHT}" fill="url(#sky)"/>
  <rect width="${WIDTH}" height="${HEIGHT}" fill="url(#glow)"/>
  ${art.stars ? stars() : ''}
  <circle cx="${body.x * WIDTH}" cy="${body.y * HEIGHT}" r="${body.r}" fill="${body.color}" opacity="${body.opacity}"/>
  ${hills}
</svg>`;
}

function mistSvg(art) {
  // Soft bands that lie in the valley between the ranges, thickest on the valley floor.
  const next = random(71);
  const bands = RANGES.map((range, i) => {
    const y = (range.base + 0.02) * HEIGHT;
    const ry = 34 + i * 10;
    const o = (art.mistOpacity * (0.55 + next() * 0.3)).toFixed(2);
    return `<ellipse cx="${0.62 * WIDTH}" cy="${y.toFixed(1)}" rx="${WIDTH * (0.95 + i * 0.1)}" ry="${ry}" fill="${art.mist}" opacity="${o}"/>`;
  }).join('');
  // Drawn with a margin that is cut off afterwards: a blur near the canvas edge would pull in
  // transparency and leave a dark rim.
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH + 2 * MARGIN}" height="${HEIGHT + 2 * MARGIN}" viewBox="${-MARGIN} ${-MARGIN} ${WIDTH + 2 * MARGIN} ${HEIGHT + 2 * MARGIN}">
  <defs><filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="28"/></filter></defs>
  <g filter="url(#soft)">${bands}
    <rect x="-200" y="${HEIGHT * 0.78}" width="${WIDTH + 400}" height="${HEIGHT * 0.5}" fill="${art.mist}" opacity="${(art.mistOpacity * 0.6).toFixed(2)}"/>
  </g>
</svg>`;
}

mkdirSync(OUT, { recursive: true });
for (const [name, art] of Object.entries(BASES)) {
  const layers = [
    ['clear', await sharp(Buffer.from(clearSvg(art))).png().toBuffer()],
    ['mist', await sharp(Buffer.from(mistSvg(art))).extract({ left: MARGIN, top: MARGIN, width: WIDTH, height: HEIGHT }).png().toBuffer()],
  ];
  for (const [layer, picture] of layers) {
    for (const size of SIZES) {
      const file = `${OUT}${name}-${layer}${size.suffix}.webp`;
      await sharp(picture)
        .resize({ width: size.width })
        .webp({ quality: size.quality, alphaQuality: 90, effort: 6, smartSubsample: true })
        .toFile(file);
    }
  }
}
console.log(`art written to ${OUT}`);
