// Placeholder page, compiled in only while ui/ cannot be built yet. It follows the page
// contract just far enough for the desktop tests: window label, ready, events, dragging.
const label = new URLSearchParams(location.search).get("window") || "main";
document.documentElement.dataset.window = label;

const call = (command, args = {}) =>
  window.webkit.messageHandlers.kestro.postMessage({ command, args }).then((text) => JSON.parse(text));

window.kestroEvents = [];
window.addEventListener("kestro-event", (event) => {
  window.kestroEvents.push(event.detail);
  if (event.detail === "kestro://data-changed") show();
});

async function show() {
  try {
    const today = await call("get_today", { available: null });
    document.getElementById("content").textContent = JSON.stringify(today).slice(0, 200);
  } catch (error) {
    document.getElementById("content").textContent = String(error);
  }
}

if (label === "float") {
  document.getElementById("head").addEventListener("pointerdown", (event) => {
    if (event.button === 0) window.webkit.messageHandlers.kestroDrag.postMessage(null);
  });
}

show();
requestAnimationFrame(() => call("window_ready").catch(() => {}));
